// Tests of the table engine: seeking, positions, bookmarks across changes, finding, sorting,
// restricting, reading rows on demand and notifications delivered only through the pump.
#include "MapiTestSupport.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <string>

using namespace mapitest;

namespace {

// A table over names with PR_ROWID numbering the rows in the order they were added.
struct Fixture {
    // PR_ROWID comes first in the default columns, and the tests rely on that: CursorRow and
    // AllRows take the rowid from lpProps[0]. A test that calls SetColumns has to index its own
    // column set instead.
    std::shared_ptr<CountingSource> source
        = std::make_shared<CountingSource>(std::vector<ULONG> { PR_ROWID, PR_DISPLAY_NAME });
    LPMAPITABLE table = nullptr;

    // The rows go into the source before the table is made, so a table starts out holding them,
    // and a sink advised later hears nothing about them. The rowid is the index in names, which
    // lets expected results be written as plain indices.
    explicit Fixture(std::vector<std::string> names)
    {
        for (size_t i = 0; i < names.size(); ++i)
            Add(names[i], static_cast<LONG>(i));
        EXPECT_EQ(tlv::mapi::HrCreateTable(source, &table), S_OK);
    }
    // The pump runs after the release so that notifications still queued by this test are worked
    // off here and not during the next one. A sink a test has advised must be unadvised before
    // this point.
    ~Fixture()
    {
        if (table)
            table->Release();
        HrDispatchNotifications(0);
    }
    // Adds a row and returns its key, which tests need for deleting or changing the row later. It
    // also works while the table is open, and is then how the insert tests make their change. The
    // flags are stored in the row but are not among the default columns.
    tlv::mapi::RowKey Add(const std::string& name, LONG rowid, ULONG flags = 0)
    {
        SPropValue v[3]
            = { Long(PR_ROWID, rowid), Str(PR_DISPLAY_NAME, name.c_str()), Long(PR_MESSAGE_FLAGS, flags) };
        return source->AddRow(3, v);
    }
    // The PR_ROWID of the row at the cursor, or -1 at the end; the cursor stays.
    LONG CursorRow()
    {
        LPSRowSet rows = nullptr;
        // TBL_NOADVANCE is what keeps the cursor in place, so a test can call this between two
        // steps without disturbing them.
        EXPECT_EQ(table->QueryRows(1, TBL_NOADVANCE, &rows), S_OK);
        LONG id = -1;
        // Checking the tag as well as the count means a row without a PR_ROWID also gives -1, the
        // same answer as the end of the table.
        if (rows->cRows == 1 && rows->aRow[0].lpProps[0].ulPropTag == PR_ROWID)
            id = rows->aRow[0].lpProps[0].Value.l;
        FreeProws(rows);
        return id;
    }
    // Returns the rowids in table order. Unlike CursorRow it moves the cursor: it seeks to the
    // start and then reads with advance, which leaves the cursor behind the last row read. It
    // reads at most 1000 rows and expects PR_ROWID as the first column.
    std::vector<LONG> AllRows()
    {
        EXPECT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
        LPSRowSet rows = nullptr;
        EXPECT_EQ(table->QueryRows(1000, 0, &rows), S_OK);
        std::vector<LONG> ids;
        for (ULONG i = 0; i < rows->cRows; ++i)
            ids.push_back(rows->aRow[i].lpProps[0].Value.l);
        FreeProws(rows);
        return ids;
    }
    void SortByName(ULONG order = TABLE_SORT_ASCEND)
    {
        // The three leading numbers are the counts of sort keys, categories and expanded
        // categories: one key and no grouping.
        SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { PR_DISPLAY_NAME, order } } };
        ASSERT_EQ(table->SortTable(LPSSORTORDERSET_OF(sort), 0), S_OK);
    }
};

TEST(TableSeekTest, SeeksInsideBeforeAndPastTheEnds)
{
    // Five rows occupy positions 0 to 4, and position 5 is the end. An offset that leaves this
    // range stops at the nearest row and returns MAPI_E_NOT_FOUND, while sought tells how far the
    // cursor really went from the origin. Going -9 from the end stops at row 0, so sought is -5;
    // going -4 from row 3 gives -3. A forward seek of 5 stops at row 4, not at the end, which is
    // reached here through BOOKMARK_END with offset 0.
    struct Case {
        const char* name;
        LONG preseek; // cursor row before the seek from BOOKMARK_CURRENT
        BOOKMARK origin;
        LONG offset;
        HRESULT hr;
        LONG sought;
        LONG row; // PR_ROWID at the cursor afterwards, -1 for the end
    } cases[] = {
        { "inside from the beginning", 0, BOOKMARK_BEGINNING, 2, S_OK, 2, 2 },
        { "to the first row", 0, BOOKMARK_BEGINNING, 0, S_OK, 0, 0 },
        { "before the start clamps to the first row", 0, BOOKMARK_BEGINNING, -3, MAPI_E_NOT_FOUND, 0, 0 },
        { "past the end clamps to the last row", 0, BOOKMARK_BEGINNING, 9, MAPI_E_NOT_FOUND, 4, 4 },
        { "one past the last row clamps to it", 0, BOOKMARK_BEGINNING, 5, MAPI_E_NOT_FOUND, 4, 4 },
        { "the far end as the table view asks", 0, BOOKMARK_BEGINNING, 0x7FFFFFFF, MAPI_E_NOT_FOUND, 4, 4 },
        { "back from the end", 0, BOOKMARK_END, -1, S_OK, -1, 4 },
        { "too far back from the end", 0, BOOKMARK_END, -9, MAPI_E_NOT_FOUND, -5, 0 },
        { "no move at the end", 0, BOOKMARK_END, 0, S_OK, 0, -1 },
        { "forward from the cursor", 1, BOOKMARK_CURRENT, 2, S_OK, 2, 3 },
        { "backward past the start from the cursor", 3, BOOKMARK_CURRENT, -4, MAPI_E_NOT_FOUND, -3, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f({ "a", "b", "c", "d", "e" });
        ASSERT_EQ(f.table->SeekRow(BOOKMARK_BEGINNING, c.preseek, nullptr), S_OK);
        // No case expects 12345, so a seek that fails to write the distance is noticed, even where
        // the expected distance is 0.
        LONG sought = 12345;
        EXPECT_EQ(f.table->SeekRow(c.origin, c.offset, &sought), c.hr);
        EXPECT_EQ(sought, c.sought);
        EXPECT_EQ(f.CursorRow(), c.row);
    }
}

// With no rows the start and the end are the same place. Offset 0 succeeds, and any move forward
// is clamped back to 0 and reported as not found.
TEST(TableSeekTest, EmptyTableAcceptsOnlyTheStart)
{
    Fixture f({});
    LONG sought = 7;
    EXPECT_EQ(f.table->SeekRow(BOOKMARK_BEGINNING, 0, &sought), S_OK);
    EXPECT_EQ(sought, 0);
    EXPECT_EQ(f.table->SeekRow(BOOKMARK_BEGINNING, 3, &sought), MAPI_E_NOT_FOUND);
    EXPECT_EQ(sought, 0);
    EXPECT_EQ(f.CursorRow(), -1);
    // The outputs start at values that differ from the expected ones, so the checks below hold
    // only if QueryPosition writes them.
    ULONG row = 9, num = 9, den = 0;
    EXPECT_EQ(f.table->QueryPosition(&row, &num, &den), S_OK);
    EXPECT_EQ(row, 0u);
    EXPECT_EQ(den, 1u) << "callers divide by the denominator";
}

TEST(TableSeekTest, InvalidBookmarkIsRefused)
{
    Fixture f({ "a" });
    // No bookmark was created in this table, so 77 names nothing, and both seeking to it and
    // freeing it must report that.
    EXPECT_EQ(f.table->SeekRow(77, 0, nullptr), MAPI_E_INVALID_BOOKMARK);
    EXPECT_EQ(f.table->FreeBookmark(77), MAPI_E_INVALID_BOOKMARK);
}

TEST(TableQueryRowsTest, NoAdvanceLeavesTheCursorAndAdvanceMovesIt)
{
    // The three reads build on each other. From row 1 a read of two without advance gives 1 and 2
    // and stays; a read of ten gives rows 1 to 4 and ends behind the last; a read of -2 from there
    // gives 3 and 4 and leaves the cursor on 3, the first row returned.
    Fixture f({ "a", "b", "c", "d", "e" });
    ASSERT_EQ(f.table->SeekRow(BOOKMARK_BEGINNING, 1, nullptr), S_OK);
    LPSRowSet rows = nullptr;
    ASSERT_EQ(f.table->QueryRows(2, TBL_NOADVANCE, &rows), S_OK);
    ASSERT_EQ(rows->cRows, 2u);
    EXPECT_EQ(rows->aRow[0].lpProps[0].Value.l, 1);
    EXPECT_EQ(rows->aRow[1].lpProps[0].Value.l, 2);
    FreeProws(rows);
    EXPECT_EQ(f.CursorRow(), 1);

    ASSERT_EQ(f.table->QueryRows(10, 0, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 4u) << "a request past the end returns the rows that are there";
    FreeProws(rows);
    EXPECT_EQ(f.CursorRow(), -1);

    ASSERT_EQ(f.table->QueryRows(-2, 0, &rows), S_OK);
    ASSERT_EQ(rows->cRows, 2u);
    EXPECT_EQ(rows->aRow[0].lpProps[0].Value.l, 3) << "backward reads come in table order";
    FreeProws(rows);
    EXPECT_EQ(f.CursorRow(), 3);
}

TEST(TableQueryRowsTest, ReadsOnlyTheRowsItReturns)
{
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back(std::to_string(i));
    Fixture f(names);
    // The counter is reset after the table has been built, so reads made while filling or opening
    // it do not count.
    f.source->reads = 0;
    ASSERT_EQ(f.table->SeekRow(BOOKMARK_BEGINNING, 500, nullptr), S_OK);
    LPSRowSet rows = nullptr;
    ASSERT_EQ(f.table->QueryRows(40, TBL_NOADVANCE, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 40u);
    EXPECT_EQ(rows->aRow[0].lpProps[0].Value.l, 500);
    FreeProws(rows);
    // The count must match exactly: 40 rows returned, 40 rows read. Neither the seek to row 500
    // nor the 960 rows outside the request may cost a read.
    EXPECT_EQ(f.source->reads, 40u);
}

TEST(TableColumnsTest, AbsentColumnsComeBackAsErrorsAndInstanceKeysAreTheTables)
{
    Fixture f({ "a", "b" });
    // The source's rows have no PR_SUBJECT, and nobody stored a PR_INSTANCE_KEY in them, so these
    // two columns show what the table supplies by itself.
    Tags cols { PR_DISPLAY_NAME, PR_SUBJECT, PR_INSTANCE_KEY };
    ASSERT_EQ(f.table->SetColumns(cols.get(), 0), S_OK);
    LPSRowSet rows = nullptr;
    ASSERT_EQ(f.table->QueryRows(2, 0, &rows), S_OK);
    ASSERT_EQ(rows->cRows, 2u);
    const SPropValue* p = rows->aRow[1].lpProps;
    EXPECT_EQ(p[0].ulPropTag, PR_DISPLAY_NAME);
    EXPECT_STREQ(p[0].Value.lpszA, "b");
    // An absent property keeps its place in the row, so columns can still be found by index. Its
    // tag keeps the property id but has type PT_ERROR, and the value holds the reason.
    EXPECT_EQ(p[1].ulPropTag, CHANGE_PROP_TYPE(PR_SUBJECT, PT_ERROR));
    EXPECT_EQ(p[1].Value.err, MAPI_E_NOT_FOUND);
    EXPECT_EQ(p[2].ulPropTag, PR_INSTANCE_KEY);
    EXPECT_EQ(p[2].Value.bin.cb, 8u);
    // The keys of two rows must differ, since a client uses them to tell rows apart.
    EXPECT_NE(std::memcmp(p[2].Value.bin.lpb, rows->aRow[0].lpProps[2].Value.bin.lpb, 8), 0);
    FreeProws(rows);

    IMAPITable* again = nullptr;
    ASSERT_EQ(f.table->QueryInterface(IID_IMAPITable, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, f.table);
    // A successful QueryInterface adds a reference even when it hands back the same pointer;
    // without this release the table would outlive the fixture.
    again->Release();

    LPSPropTagArray current = nullptr;
    ASSERT_EQ(f.table->QueryColumns(0, &current), S_OK);
    EXPECT_TRUE(FPropTagArraysEqual(current, cols.get()));
    MAPIFreeBuffer(current);
}

TEST(TableBookmarkTest, BookmarksStayOnTheirRowsAcrossChanges)
{
    // The sorted table reads b d f h j (rowids 4 3 2 1 0); the bookmark is on "f" (rowid 2).
    struct Case {
        const char* name;
        std::string insert; // a name to add, or empty
        LONG deleteRowid; // a row to delete, or -1
        LONG expected; // rowid at the bookmark afterwards, -1 for the end
    } cases[] = {
        { "row added before it", "a", -1, 2 },
        { "row added just before it", "e", -1, 2 },
        { "row added after it", "z", -1, 2 },
        { "row deleted before it", "", 3, 2 },
        { "first row deleted", "", 4, 2 },
        { "its own row deleted moves it to the next", "", 2, 1 },
        { "row deleted after it", "", 1, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f({ "j", "h", "f", "d", "b" });
        std::vector<tlv::mapi::RowKey> keys;
        // GetAllKeys gives the keys in the order the rows were added, so keys can be indexed by
        // rowid whatever the table's sort order is.
        f.source->GetAllKeys(keys);
        f.SortByName();
        ASSERT_EQ(f.table->SeekRow(BOOKMARK_BEGINNING, 2, nullptr), S_OK);
        BOOKMARK bk = 0;
        ASSERT_EQ(f.table->CreateBookmark(&bk), S_OK);
        ASSERT_EQ(f.CursorRow(), 2);
        if (!c.insert.empty())
            f.Add(c.insert, 100);
        if (c.deleteRowid >= 0)
            f.source->DeleteRow(keys[c.deleteRowid]);
        // The cursor is moved away so that the seek to the bookmark has to bring it back. In none
        // of the cases is the expected row the first one, so a seek that did nothing would fail
        // the check.
        ASSERT_EQ(f.table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
        LONG sought = 0;
        ASSERT_EQ(f.table->SeekRow(bk, 0, &sought), S_OK);
        EXPECT_EQ(f.CursorRow(), c.expected);
        EXPECT_EQ(f.table->FreeBookmark(bk), S_OK);
    }
}

// The bookmark's row has no successor to pass the bookmark to, so it ends up behind the last
// remaining row. One step back from there is "b", rowid 1, and counts as a full step of -1 without
// clamping.
TEST(TableBookmarkTest, DeletingTheLastRowLeavesTheBookmarkAtTheEnd)
{
    Fixture f({ "a", "b", "c" });
    std::vector<tlv::mapi::RowKey> keys;
    f.source->GetAllKeys(keys);
    ASSERT_EQ(f.table->SeekRow(BOOKMARK_BEGINNING, 2, nullptr), S_OK);
    BOOKMARK bk = 0;
    ASSERT_EQ(f.table->CreateBookmark(&bk), S_OK);
    f.source->DeleteRow(keys[2]);
    LONG sought = 5;
    EXPECT_EQ(f.table->SeekRow(bk, -1, &sought), S_OK);
    EXPECT_EQ(sought, -1);
    EXPECT_EQ(f.CursorRow(), 1);
}

// Renaming "b" to "z" moves rowid 0 from the first place to the last. The bookmark must follow the
// row and not the position, where rowid 1 now stands.
TEST(TableBookmarkTest, ModifiedRowTakesItsBookmarkToItsNewPlace)
{
    Fixture f({ "b", "d", "f" });
    std::vector<tlv::mapi::RowKey> keys;
    f.source->GetAllKeys(keys);
    f.SortByName();
    ASSERT_EQ(f.table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    BOOKMARK bk = 0;
    ASSERT_EQ(f.table->CreateBookmark(&bk), S_OK);
    SPropValue rename = Str(PR_DISPLAY_NAME, "z");
    ASSERT_EQ(f.source->SetRowProps(keys[0], 1, &rename), S_OK);
    // AllRows also leaves the cursor at the end, so the seek to the bookmark below has to move it.
    EXPECT_EQ(f.AllRows(), (std::vector<LONG> { 1, 2, 0 }));
    LONG sought = 0;
    ASSERT_EQ(f.table->SeekRow(bk, 0, &sought), S_OK);
    EXPECT_EQ(f.CursorRow(), 0);
}

// The fraction is scaled to the ten rows and rounded down: 999/1000 gives 9.99 and so row 9, while
// 1000/1000 gives 10, the end. QueryPosition answers with the row as numerator and the row count
// as denominator, whatever denominator the seek used.
TEST(TablePositionTest, SeekRowApproxAndQueryPosition)
{
    struct Case {
        const char* name;
        ULONG num, den;
        ULONG row; // QueryPosition's row afterwards
        LONG rowid;
    } cases[] = {
        { "0/1000 is the first row", 0, 1000, 0, 0 },
        { "500/1000 is the middle", 500, 1000, 5, 5 },
        { "999/1000 is the last row", 999, 1000, 9, 9 },
        { "1000/1000 is past the end", 1000, 1000, 10, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f({ "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" });
        ASSERT_EQ(f.table->SeekRowApprox(c.num, c.den), S_OK);
        ULONG row = 0, num = 0, den = 0;
        ASSERT_EQ(f.table->QueryPosition(&row, &num, &den), S_OK);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(num, c.row);
        EXPECT_EQ(den, 10u);
        EXPECT_EQ(f.CursorRow(), c.rowid);
    }
    Fixture f({ "a" });
    EXPECT_EQ(f.table->SeekRowApprox(1, 0), MAPI_E_INVALID_PARAMETER);
}

TEST(TablePositionTest, QueryPositionFollowsSeeks)
{
    Fixture f({ "0", "1", "2", "3", "4", "5", "6", "7" });
    // Each step starts where the one before left the cursor, so their order matters: 3, then 3 + 2
    // = 5, then one before the end of eight rows is 7. The step of 20 is clamped to row 7 and the
    // step of -20 to row 0.
    struct Step {
        BOOKMARK origin;
        LONG offset;
        ULONG row;
    } steps[] = { { BOOKMARK_BEGINNING, 3, 3 }, { BOOKMARK_CURRENT, 2, 5 }, { BOOKMARK_END, -1, 7 },
        { BOOKMARK_BEGINNING, 20, 7 }, { BOOKMARK_CURRENT, -20, 0 } };
    for (const Step& s : steps) {
        // The result is not checked because the last two steps are out of range and return
        // MAPI_E_NOT_FOUND although they move the cursor.
        f.table->SeekRow(s.origin, s.offset, nullptr);
        ULONG row = 0, num = 0, den = 0;
        ASSERT_EQ(f.table->QueryPosition(&row, &num, &den), S_OK);
        EXPECT_EQ(row, s.row);
        EXPECT_EQ(den, 8u);
    }
}

// Rows for FindRow: rowid, name, flags, and a subject on some rows.
struct FindFixture : Fixture {
    // The base is built with no names, so the table is created over an empty source and the rows
    // arrive through change handling afterwards. PR_IMPORTANCE runs 0, 1, 2, 0, 1 over the rows.
    // Rows 1 and 4 get no subject property at all, rather than an empty one, which the exist and
    // size searches depend on.
    FindFixture()
        : Fixture({})
    {
        struct Row {
            const char* name;
            ULONG flags;
            const char* subject;
        } rows[] = { { "Ann", 0x0, "Lunch" }, { "bob", 0x1, nullptr }, { "Cid", 0x4, "lunch plans" },
            { "Bob", 0x5, "Report" }, { "Eve", 0x0, nullptr } };
        for (LONG i = 0; i < 5; ++i) {
            std::vector<SPropValue> v = { Long(PR_ROWID, i), Str(PR_DISPLAY_NAME, rows[i].name),
                Long(PR_MESSAGE_FLAGS, static_cast<LONG>(rows[i].flags)), Long(PR_IMPORTANCE, i % 3) };
            if (rows[i].subject)
                v.push_back(Str(PR_SUBJECT, rows[i].subject));
            source->AddRow(static_cast<ULONG>(v.size()), v.data());
        }
    }
};

TEST(TableFindRowTest, EachRestrictionKindForwardAndBackward)
{
    SPropValue bob = Str(PR_DISPLAY_NAME, "Bob");
    SPropValue lunch = Str(PR_SUBJECT, "LUNCH");
    SPropValue one = Long(PR_IMPORTANCE, 1);
    // The restrictions are linked by plain pointers to each other and to the local values, so
    // these locals must live as long as any search uses them.
    SRestriction exist {}, bit {}, prop {}, content {}, cmp {}, size {}, notBit {};
    prop.rt = RES_PROPERTY;
    prop.res.resProperty = { RELOP_EQ, PR_DISPLAY_NAME, &bob };
    content.rt = RES_CONTENT;
    content.res.resContent = { FL_SUBSTRING | FL_IGNORECASE, PR_SUBJECT, &lunch };
    bit.rt = RES_BITMASK;
    bit.res.resBitMask = { BMR_NEZ, PR_MESSAGE_FLAGS, 0x4 };
    exist.rt = RES_EXIST;
    exist.res.resExist = { 0, PR_SUBJECT, 0 };
    cmp.rt = RES_COMPAREPROPS;
    cmp.res.resCompareProps = { RELOP_GT, PR_MESSAGE_FLAGS, PR_IMPORTANCE };
    size.rt = RES_SIZE;
    size.res.resSize = { RELOP_GT, PR_SUBJECT, 6 };
    notBit.rt = RES_NOT;
    notBit.res.resNot = { 0, &bit };
    // The parts are copied by value here, so exist and bit have to be filled in before this line;
    // the same goes for prop in orParts below.
    SRestriction andParts[2] = { exist, bit };
    SRestriction andRes {};
    andRes.rt = RES_AND;
    andRes.res.resAnd = { 2, andParts };
    SPropValue imp1 = one;
    SRestriction orParts[2] = { prop, {} };
    orParts[1].rt = RES_PROPERTY;
    orParts[1].res.resProperty = { RELOP_EQ, PR_IMPORTANCE, &imp1 };
    SRestriction orRes {};
    orRes.rt = RES_OR;
    orRes.res.resOr = { 2, orParts };

    // The rows matched, by rowid: property 3 alone, as "bob" differs in case; content 0 and 2;
    // bitmask 2 and 3, with flags 4 and 5; exist 0, 2 and 3; or 1, 3 and 4, two of them through
    // importance 1; not 0, 1 and 4. Comparing flags with importance gives 4 > 2 on row 2 and 5 > 0
    // on row 3, while 1 > 1 on row 1 fails. The size of a string counts its terminator: "Report"
    // is 7 and matches > 6, "Lunch" is 6 and does not.
    struct Case {
        const char* name;
        SRestriction* res;
        LONG forward; // first match from the beginning
        LONG backward; // first match backwards from the end
    } cases[] = {
        { "property: exact string", &prop, 3, 3 },
        { "content: substring ignoring case", &content, 0, 2 },
        { "bitmask: bit set", &bit, 2, 3 },
        { "exist", &exist, 0, 3 },
        { "and", &andRes, 2, 3 },
        { "or", &orRes, 1, 4 },
        { "not", &notBit, 0, 4 },
        { "compare properties", &cmp, 2, 3 },
        { "size", &size, 2, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindFixture f;
        ASSERT_EQ(f.table->FindRow(c.res, BOOKMARK_BEGINNING, 0), S_OK);
        EXPECT_EQ(f.CursorRow(), c.forward);
        // BOOKMARK_END lies behind the last row, so a backward search from it covers the whole
        // table, row 4 included.
        ASSERT_EQ(f.table->FindRow(c.res, BOOKMARK_END, DIR_BACKWARD), S_OK);
        EXPECT_EQ(f.CursorRow(), c.backward);
    }
}

TEST(TableFindRowTest, StartsAtTheOriginAndReportsNoMatch)
{
    FindFixture f;
    SRestriction bit {};
    bit.rt = RES_BITMASK;
    // Rows 2 and 3 have this bit. With the origin on row 3, a forward and a backward search give
    // different rows, which shows whether the origin itself is looked at.
    bit.res.resBitMask = { BMR_NEZ, PR_MESSAGE_FLAGS, 0x4 };
    ASSERT_EQ(f.table->SeekRow(BOOKMARK_BEGINNING, 3, nullptr), S_OK);
    BOOKMARK bk = 0;
    ASSERT_EQ(f.table->CreateBookmark(&bk), S_OK);
    ASSERT_EQ(f.table->FindRow(&bit, bk, 0), S_OK);
    EXPECT_EQ(f.CursorRow(), 3) << "a forward search includes the origin row";
    // The forward search has moved the cursor, but the bookmark still marks row 3, so this search
    // has the same origin.
    ASSERT_EQ(f.table->FindRow(&bit, bk, DIR_BACKWARD), S_OK);
    EXPECT_EQ(f.CursorRow(), 2) << "a backward search starts before the origin row";
    ASSERT_EQ(f.table->SeekRow(BOOKMARK_BEGINNING, 4, nullptr), S_OK);
    EXPECT_EQ(f.table->FindRow(&bit, BOOKMARK_CURRENT, 0), MAPI_E_NOT_FOUND);
    EXPECT_EQ(f.CursorRow(), 4) << "a failed search leaves the cursor";
    SRestriction broken {};
    broken.rt = RES_AND;
    // A count of two with no list behind it must be refused as a bad parameter before the parts
    // are read.
    broken.res.resAnd = { 2, nullptr };
    EXPECT_EQ(f.table->FindRow(&broken, BOOKMARK_BEGINNING, 0), MAPI_E_INVALID_PARAMETER);
}

TEST(TableSortTest, SortsStablyInBothDirectionsOverSeveralKeys)
{
    // The rows are carl 0, ann 1, dave 2, ann 3, carl 4. Descending order turns the names round
    // but not the rows within one name: 2, then 0 4, then 1 3. It is therefore not the ascending
    // result read backwards, which would be 2, 4 0, 3 1. A second key decides before the original
    // order does.
    struct Case {
        const char* name;
        std::vector<SSortOrder> keys;
        std::vector<LONG> expected;
    } cases[] = {
        { "ascending, equal names keep their order", { { PR_DISPLAY_NAME, TABLE_SORT_ASCEND } },
            { 1, 3, 0, 4, 2 } },
        { "descending, equal names keep their order", { { PR_DISPLAY_NAME, TABLE_SORT_DESCEND } },
            { 2, 0, 4, 1, 3 } },
        { "name then rowid descending",
            { { PR_DISPLAY_NAME, TABLE_SORT_ASCEND }, { PR_ROWID, TABLE_SORT_DESCEND } }, { 3, 1, 4, 0, 2 } },
        { "a long column", { { PR_ROWID, TABLE_SORT_DESCEND } }, { 4, 3, 2, 1, 0 } },
        { "an absent column sorts like equal values", { { PR_SUBJECT, TABLE_SORT_ASCEND } },
            { 0, 1, 2, 3, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f({ "carl", "ann", "dave", "ann", "carl" });
        // The number of keys varies by case, so the sort order set is laid out by hand: three
        // counts, then a tag and a direction for each key. This works because all members of the
        // structure are ULONGs; one key takes five words.
        std::vector<ULONG> words = { static_cast<ULONG>(c.keys.size()), 0, 0 };
        for (const SSortOrder& k : c.keys) {
            words.push_back(k.ulPropTag);
            words.push_back(k.ulOrder);
        }
        ASSERT_EQ(f.table->SortTable(reinterpret_cast<LPSSortOrderSet>(words.data()), 0), S_OK);
        EXPECT_EQ(f.AllRows(), c.expected);
    }
}

TEST(TableSortTest, StringsOrderIgnoringCaseFirst)
{
    // Ignoring case gives a, then b and B, then C, where plain byte order would put B and C first.
    // Between "B" and "b" the case then decides, with the capital first, so rowid 1 precedes rowid
    // 0 although it was added later.
    Fixture f({ "b", "B", "a", "C" });
    f.SortByName();
    EXPECT_EQ(f.AllRows(), (std::vector<LONG> { 2, 1, 0, 3 }));
}

// Names that agree on their first 8, 16 or more bytes, some only in case, and end on and around
// those lengths: the table's order is that of comparing the names whole, in both directions and
// with a second key.
TEST(TableSortTest, NamesSharingLongBeginningsOrderAsWholeNames)
{
    const char* const pieces[] = { "", "a", "A", "abcdefg", "abcdefgh", "ABCDEFGH", "abcdefghi", "abcdefgh ",
        "abcdefghabcdefgh", "ABCDEFGHabcdefgh", "abcdefghabcdefghA", "abcdefghabcdefgG", "abcdefghabcdefgg",
        "abcdefghabcdefgH", "abcdefghABCDEFGZ", "abcdefghabcdefgh\xE9", "abcdefghabcdefghabcdefghz",
        "abcdefghabcdefghabcdefghZ", "zz", "abc\xE9" };
    std::vector<std::string> names;
    // Each name occurs three times, so there are equal names whose order must come from the rowid
    // or the second key. The 60 rows stay within the 1000 that AllRows reads.
    for (int copy = 0; copy < 3; ++copy)
        for (const char* p : pieces)
            names.push_back(p);
    // The fixed seed keeps the shuffle repeatable. The rowids are given after it, so they say
    // nothing about the names' order.
    std::mt19937 rng(3);
    std::shuffle(names.begin(), names.end(), rng);
    struct Case {
        const char* name;
        ULONG order;
        bool rowidDescending; // a second key; without it equal names keep their rowid order
    } cases[] = { { "ascending", TABLE_SORT_ASCEND, false }, { "descending", TABLE_SORT_DESCEND, false },
        { "ascending, then rowid descending", TABLE_SORT_ASCEND, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(names);
        std::vector<LONG> expected(names.size());
        std::iota(expected.begin(), expected.end(), 0);
        // The expected order comes from CompareProps on the complete strings. Equal names compare
        // as neither before the other, so the stable sort leaves them in rowid order. Descending
        // flips the test on cmp instead of reversing the result, which would also reverse the
        // equal names.
        std::stable_sort(expected.begin(), expected.end(), [&](LONG a, LONG b) {
            SPropValue x = Str(PR_DISPLAY_NAME, names[a].c_str()), y = Str(PR_DISPLAY_NAME, names[b].c_str());
            int cmp = tlv::mapi::CompareProps(x, y);
            if (cmp != 0)
                return c.order == TABLE_SORT_DESCEND ? cmp > 0 : cmp < 0;
            return c.rowidDescending && a > b;
        });
        // The set has room for two keys, but the count decides how many are used; with a count of
        // 1 the PR_ROWID entry is ignored.
        SizedSSortOrderSet(2, sort) = { c.rowidDescending ? 2u : 1u, 0, 0,
            { { PR_DISPLAY_NAME, c.order }, { PR_ROWID, TABLE_SORT_DESCEND } } };
        ASSERT_EQ(f.table->SortTable(LPSSORTORDERSET_OF(sort), 0), S_OK);
        EXPECT_EQ(f.AllRows(), expected);
    }
}

// The rows are added after the sort, so the table has to insert each at its place: a 11, b 0, d 1,
// d 12, e 10, f 2.
TEST(TableSortTest, NewAndChangedRowsTakeTheirSortedPlace)
{
    Fixture f({ "b", "d", "f" });
    f.SortByName();
    f.Add("e", 10);
    f.Add("a", 11);
    f.Add("d", 12); // equal to an existing name: after it, by key
    EXPECT_EQ(f.AllRows(), (std::vector<LONG> { 11, 0, 1, 12, 10, 2 }));
    // The second number asks for one category. Grouped sorting is refused with an error and not
    // quietly treated as a plain sort.
    SizedSSortOrderSet(1, cat) = { 1, 1, 0, { { PR_DISPLAY_NAME, TABLE_SORT_ASCEND } } };
    EXPECT_EQ(f.table->SortTable(LPSSORTORDERSET_OF(cat), 0), MAPI_E_TOO_COMPLEX);
}

TEST(TableRestrictTest, RowCountFollowsTheRestrictionAndItsChanges)
{
    FindFixture f;
    SRestriction exist {};
    exist.rt = RES_EXIST;
    exist.res.resExist = { 0, PR_SUBJECT, 0 };
    ASSERT_EQ(f.table->Restrict(&exist, 0), S_OK);
    ULONG count = 0;
    ASSERT_EQ(f.table->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(f.AllRows(), (std::vector<LONG> { 0, 2, 3 }));

    std::vector<tlv::mapi::RowKey> keys;
    f.source->GetAllKeys(keys);
    SPropValue subject = Str(PR_SUBJECT, "now it has one");
    // SetRowProps changes the given property and keeps the others, so row 4 enters the restricted
    // table with its PR_ROWID intact. ReplaceRow with no properties empties row 0, which then
    // leaves it.
    ASSERT_EQ(f.source->SetRowProps(keys[4], 1, &subject), S_OK);
    f.source->ReplaceRow(keys[0], 0, nullptr); // loses its subject
    ASSERT_EQ(f.table->GetRowCount(0, &count), S_OK);
    // One row came and one went, so the count alone would not show a missed change; the list of
    // rows below does.
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(f.AllRows(), (std::vector<LONG> { 2, 3, 4 }));

    ASSERT_EQ(f.table->Restrict(nullptr, 0), S_OK);
    ASSERT_EQ(f.table->GetRowCount(0, &count), S_OK);
    // The emptied row 0 still exists in the source and counts again once the restriction is
    // lifted. It no longer has a PR_ROWID.
    EXPECT_EQ(count, 5u);
}

TEST(TableQueryAllRowsTest, ReadsEveryMatchingRowInOrderUpToTheLimit)
{
    FindFixture f;
    Tags cols { PR_ROWID };
    SRestriction exist {};
    exist.rt = RES_EXIST;
    exist.res.resExist = { 0, PR_SUBJECT, 0 };
    SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { PR_ROWID, TABLE_SORT_DESCEND } } };
    LPSRowSet rows = nullptr;
    // A limit of 0 means no limit. The matching rows are 0, 2 and 3, returned as 3, 2, 0 by the
    // descending sort.
    ASSERT_EQ(HrQueryAllRows(f.table, cols.get(), &exist, LPSSORTORDERSET_OF(sort), 0, &rows), S_OK);
    ASSERT_EQ(rows->cRows, 3u);
    EXPECT_EQ(rows->aRow[0].lpProps[0].Value.l, 3);
    EXPECT_EQ(rows->aRow[2].lpProps[0].Value.l, 0);
    FreeProws(rows);
    // Null stands for no column set, restriction or sort order given. The limit of 2 is below both
    // the three rows with a subject and the five rows in all, so it is the limit that cuts the
    // result.
    ASSERT_EQ(HrQueryAllRows(f.table, nullptr, nullptr, nullptr, 2, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 2u);
    FreeProws(rows);
}

TEST(TableNotifyTest, EachChangeIsDeliveredOnlyThroughThePump)
{
    // Each change must produce exactly one event. Clear removes three rows but is announced as one
    // TABLE_CHANGED, not as three deletions.
    struct Case {
        const char* name;
        std::function<void(Fixture&, const std::vector<tlv::mapi::RowKey>&)> change;
        ULONG event;
    } cases[] = {
        { "row added", [](Fixture& f, auto&) { f.Add("new", 9); }, TABLE_ROW_ADDED },
        { "row modified",
            [](Fixture& f, auto& keys) {
                SPropValue v = Str(PR_DISPLAY_NAME, "renamed");
                f.source->SetRowProps(keys[1], 1, &v);
            },
            TABLE_ROW_MODIFIED },
        { "row deleted", [](Fixture& f, auto& keys) { f.source->DeleteRow(keys[0]); }, TABLE_ROW_DELETED },
        { "everything changed", [](Fixture& f, auto&) { f.source->Clear(); }, TABLE_CHANGED },
        { "sort done", [](Fixture& f, auto&) { f.SortByName(); }, TABLE_SORT_DONE },
        { "restriction done",
            [](Fixture& f, auto&) {
                SRestriction r {};
                r.rt = RES_EXIST;
                r.res.resExist = { 0, PR_DISPLAY_NAME, 0 };
                f.table->Restrict(&r, 0);
            },
            TABLE_RESTRICT_DONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f({ "a", "b", "c" });
        std::vector<tlv::mapi::RowKey> keys;
        f.source->GetAllKeys(keys);
        RecordingSink sink;
        ULONG conn = 0;
        // Advising after the fixture is filled means the sink hears of the tested change and not
        // of the three rows added before it.
        ASSERT_EQ(f.table->Advise(fnevTableModified, &sink, &conn), S_OK);
        EXPECT_NE(conn, 0u);
        c.change(f, keys);
        EXPECT_TRUE(sink.events.empty()) << "nothing is delivered outside the pump";
        HrDispatchNotifications(0);
        ASSERT_EQ(sink.events.size(), 1u);
        EXPECT_EQ(sink.events[0].ulEventType, fnevTableModified);
        EXPECT_EQ(sink.events[0].ulTableEvent, c.event);
        HrDispatchNotifications(0);
        EXPECT_EQ(sink.events.size(), 1u) << "each notification is delivered once";
        // The sink is a local declared after the fixture, so it is destroyed before the fixture
        // pumps for the last time. The connection has to be ended while the sink still exists.
        EXPECT_EQ(f.table->Unadvise(conn), S_OK);
        EXPECT_EQ(sink.cRef, 1u) << "the table gives back its references to the sink";
    }
}

TEST(TableNotifyTest, RowEventsNameTheRowAndUnadviseDropsPendingOnes)
{
    Fixture f({ "a", "b" });
    RecordingSink sink;
    ULONG conn = 0;
    ASSERT_EQ(f.table->Advise(fnevTableModified, &sink, &conn), S_OK);
    tlv::mapi::RowKey key = f.Add("c", 2);
    HrDispatchNotifications(0);
    ASSERT_EQ(sink.events.size(), 1u);
    BYTE expected[8];
    // A row event identifies its row by the eight instance key bytes, made here from the key that
    // Add returned, so a client can match it to a row it has already read.
    tlv::mapi::InstanceKeyBytes(key, expected);
    EXPECT_EQ(sink.events[0].instanceKey, std::vector<BYTE>(expected, expected + 8));

    // The deletion is queued but not pumped when Unadvise comes, so the event is waiting at that
    // moment and must be discarded with the connection.
    f.source->DeleteRow(key);
    EXPECT_EQ(f.table->Unadvise(conn), S_OK);
    HrDispatchNotifications(0);
    EXPECT_EQ(sink.events.size(), 1u) << "after Unadvise nothing more arrives";
    // The connection number is spent after the first Unadvise, and using it again is reported as
    // not found.
    EXPECT_EQ(f.table->Unadvise(conn), MAPI_E_NOT_FOUND);
}

TEST(TableNotifyTest, TwoTablesOverOneSourceBothFollowIt)
{
    Fixture f({ "b", "a" });
    LPMAPITABLE second = nullptr;
    ASSERT_EQ(tlv::mapi::HrCreateTable(f.source, &second), S_OK);
    SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { PR_DISPLAY_NAME, TABLE_SORT_ASCEND } } };
    // Sorting the second table leaves the first in its own order; the two share the source but not
    // their view of it.
    ASSERT_EQ(second->SortTable(LPSSORTORDERSET_OF(sort), 0), S_OK);
    f.Add("0", 2);
    // The cursor may have moved along with its row when "0" was inserted in front, so it is set to
    // the start before reading.
    ASSERT_EQ(second->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    ULONG c1 = 0, c2 = 0;
    f.table->GetRowCount(0, &c1);
    second->GetRowCount(0, &c2);
    EXPECT_EQ(c1, 3u);
    EXPECT_EQ(c2, 3u);
    LPSRowSet rows = nullptr;
    ASSERT_EQ(second->QueryRows(1, 0, &rows), S_OK);
    // "0" sorts before "a" and "b", so the new row, rowid 2, comes first in the sorted table
    // although it was added last.
    EXPECT_EQ(rows->aRow[0].lpProps[0].Value.l, 2);
    FreeProws(rows);
    // The fixture releases its own table and knows nothing of this one.
    second->Release();
}

} // namespace
