// The indexed path of a contents table (SQL keyset seeks and restrictions, with and without its
// position index) against the row-by-row path on the same store file: for each sort and
// restriction, every way of reaching rows (paging both ways, seeks from each origin and far from the
// window, approximate seeks, bookmarks across deletes, FindRow, changes while open) gives the same
// rows, also while another connection writes to the file.
#include "mapi/store/detail/StoreContext.h"
#include "mapi/store/detail/StoreTables.h"

#include "MapiStoreFixture.h"

#include <functional>
#include <unistd.h>

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

constexpr int kMessages = 3000;

class IndexedOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("HOME");
        dir = std::filesystem::path(home ? home : "/tmp") / "mapi-store-tests"
            / ("IndexedOrderTest-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto db = std::make_shared<StoreDb>();
        ASSERT_TRUE(db->Create((dir / "s.tlvstore").string(), "S").ok());
        Transaction tx(db->db());
        ASSERT_TRUE(db->CreateFolder(db->rootFolder(), "Inbox", 1, folder).ok());
        // Values with ties, case variants, absent values and long runs, so that ties by id, text
        // order and the place of absent values all matter.
        const char* subjects[] = { "apple", "Apple", "banana", "APPLE", "cherry", "", "banana split" };
        for (int n = 0; n < kMessages; ++n) {
            ObjectId id = 0;
            LONG flags = (n % 4 == 0) ? 0 : MSGFLAG_READ;
            ASSERT_TRUE(db->InsertMessage(folder, flags, id).ok());
            DbPropList props { { PR_MESSAGE_FLAGS, DbValue::Integer(flags) } };
            if (n % 11 != 0)
                props.push_back(
                    { PR_SUBJECT, DbValue::String(subjects[n % 7] + std::string(n % 3 ? "" : " x")) });
            if (n % 13 != 0)
                props.push_back({ PR_MESSAGE_DELIVERY_TIME, DbValue::Integer((n * 37) % 50) });
            if (n % 5 != 0)
                props.push_back({ PR_PRIORITY, DbValue::Integer(n % 3 - 1) });
            props.push_back({ PR_SENDER_NAME, DbValue::String(n % 2 ? "Ann" : "bob") });
            ASSERT_TRUE(db->SaveMessage(id, props, ChangeKind::Created).ok());
            ids.push_back(id);
        }
        ASSERT_TRUE(tx.Commit().ok());
        ctx = std::make_shared<StoreContext>(db, true);
        indexed = std::make_shared<ContentsSource>(ctx, folder);
        byRow = std::make_shared<ContentsSource>(ctx, folder);
        byRow->SetIndexedOrders(false);
    }
    void TearDown() override
    {
        indexed.reset();
        byRow.reset();
        ctx.reset();
        std::filesystem::remove_all(dir);
    }

    Ref<IMAPITable> Open(std::shared_ptr<ContentsSource> source)
    {
        Ref<IMAPITable> t;
        EXPECT_EQ(tlv::mapi::HrCreateTable(source, t.put()), S_OK);
        SizedSPropTagArray(1, cols) = { 1, { PR_INSTANCE_KEY } };
        EXPECT_EQ(t->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
        return t;
    }

    std::filesystem::path dir;
    ObjectId folder = 0;
    std::vector<ObjectId> ids;
    std::shared_ptr<StoreContext> ctx;
    std::shared_ptr<ContentsSource> indexed, byRow;
};

// What one table answers to a fixed script of calls, as text: each row by its instance key, each
// result and position. The script runs in two halves, with a message deleted between them.
struct Script {
    IMAPITable* t = nullptr;
    std::string out;
    BOOKMARK bk50 = 0, bk60 = 0;

    void Rows(LONG n, ULONG flags)
    {
        LPSRowSet rs = nullptr;
        HRESULT hr = t->QueryRows(n, flags, &rs);
        out += "q" + std::to_string(hr) + ":";
        for (ULONG i = 0; rs && i < rs->cRows; ++i) {
            const SBinary& b = rs->aRow[i].lpProps[0].Value.bin;
            out += std::to_string(b.lpb[0] | (b.lpb[1] << 8)) + ",";
        }
        FreeProws(rs);
        out += " ";
    }
    void Seek(BOOKMARK bk, LONG n)
    {
        LONG sought = 0;
        HRESULT hr = t->SeekRow(bk, n, &sought);
        out += "s" + std::to_string(hr) + "/" + std::to_string(sought) + " ";
    }
    void Where()
    {
        ULONG row = 0, num = 0, den = 0, count = 0;
        t->QueryPosition(&row, &num, &den);
        t->GetRowCount(0, &count);
        out += "p" + std::to_string(row) + "/" + std::to_string(den) + "/" + std::to_string(count) + " ";
    }
    void Before()
    {
        // Every row, a page at a time forward, then backward from the end.
        Seek(BOOKMARK_BEGINNING, 0);
        for (int i = 0; i < 60; ++i)
            Rows(7, 0);
        Where();
        Seek(BOOKMARK_END, 0);
        for (int i = 0; i < 60; ++i)
            Rows(-9, 0);
        Where();
        // Seeks from each origin, past both ends, and approximate ones.
        Seek(BOOKMARK_BEGINNING, 100);
        Rows(3, TBL_NOADVANCE);
        Seek(BOOKMARK_CURRENT, -500);
        Seek(BOOKMARK_END, -5);
        Rows(10, 0);
        Seek(BOOKMARK_CURRENT, 3);
        Seek(BOOKMARK_BEGINNING, 1000);
        Where();
        for (ULONG num : { 0u, 1u, 2u, 3u, 5u, 4u }) {
            t->SeekRowApprox(num, 5);
            Where();
            Rows(2, TBL_NOADVANCE);
        }
        // Far from the window both ways, and back a little.
        Seek(BOOKMARK_BEGINNING, 2900);
        Rows(5, 0);
        Seek(BOOKMARK_BEGINNING, 10);
        Rows(-20, 0);
        Seek(BOOKMARK_END, -2500);
        Rows(3, 0);
        Seek(BOOKMARK_CURRENT, -300);
        Where();
        // Bookmarks on rows 50 and 2960, the cursor on row 55.
        Seek(BOOKMARK_BEGINNING, 50);
        t->CreateBookmark(&bk50);
        Seek(BOOKMARK_BEGINNING, 2960);
        t->CreateBookmark(&bk60);
        Seek(BOOKMARK_BEGINNING, 55);
    }
    void After()
    {
        Where();
        Seek(bk50, 0);
        Rows(1, 0);
        Seek(bk60, 0);
        Rows(1, 0);
        Where();
        // FindRow both ways with a content restriction the engine evaluates.
        SPropValue pat {};
        pat.ulPropTag = PR_SUBJECT;
        pat.Value.lpszA = const_cast<LPSTR>("split");
        SRestriction find {};
        find.rt = RES_CONTENT;
        find.res.resContent = { FL_SUBSTRING | FL_IGNORECASE, PR_SUBJECT, &pat };
        out += "f" + std::to_string(t->FindRow(&find, BOOKMARK_BEGINNING, 0)) + " ";
        Where();
        out += "f" + std::to_string(t->FindRow(&find, BOOKMARK_END, DIR_BACKWARD)) + " ";
        Where();
        t->FreeBookmark(bk50);
        t->FreeBookmark(bk60);
    }
};

SPropValue Long(ULONG tag, LONG v)
{
    SPropValue p {};
    p.ulPropTag = tag;
    p.Value.l = v;
    return p;
}

TEST_F(IndexedOrderTest, IndexedAndRowByRowPathsGiveTheSameRows)
{
    SPropValue apple {};
    apple.ulPropTag = PR_SUBJECT;
    apple.Value.lpszA = const_cast<LPSTR>("APPLE");
    SPropValue banana = apple;
    banana.Value.lpszA = const_cast<LPSTR>("banana");
    SPropValue prio = Long(PR_PRIORITY, 0);
    SRestriction leaves[4] {};
    leaves[0].rt = RES_BITMASK;
    leaves[0].res.resBitMask = { BMR_EQZ, PR_MESSAGE_FLAGS, MSGFLAG_READ };
    leaves[1].rt = RES_CONTENT;
    leaves[1].res.resContent = { FL_SUBSTRING | FL_IGNORECASE, PR_SUBJECT, &apple };
    leaves[2].rt = RES_PROPERTY;
    leaves[2].res.resProperty = { RELOP_GE, PR_SUBJECT, &banana };
    leaves[3].rt = RES_EXIST;
    leaves[3].res.resExist = { 0, PR_MESSAGE_DELIVERY_TIME, 0 };
    SRestriction notPrio {}, prioLe {}, orOf {}, andOf {};
    prioLe.rt = RES_PROPERTY;
    prioLe.res.resProperty = { RELOP_LE, PR_PRIORITY, &prio };
    notPrio.rt = RES_NOT;
    notPrio.res.resNot = { 0, &prioLe };
    SRestriction orParts[2] = { leaves[1], notPrio };
    orOf.rt = RES_OR;
    orOf.res.resOr = { 2, orParts };
    SRestriction andParts[2] = { leaves[3], orOf };
    andOf.rt = RES_AND;
    andOf.res.resAnd = { 2, andParts };

    struct Case {
        const char* name;
        ULONG sortTag; // 0: natural order
        ULONG order;
        const SRestriction* res;
    } cases[] = {
        { "natural", 0, 0, nullptr },
        { "delivery descending", PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND, nullptr },
        { "delivery ascending", PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_ASCEND, nullptr },
        { "subject ascending", PR_SUBJECT, TABLE_SORT_ASCEND, nullptr },
        { "subject descending", PR_SUBJECT, TABLE_SORT_DESCEND, nullptr },
        { "flags descending (long runs)", PR_MESSAGE_FLAGS, TABLE_SORT_DESCEND, nullptr },
        { "priority with absent values", PR_PRIORITY, TABLE_SORT_ASCEND, nullptr },
        { "unread by date", PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND, &leaves[0] },
        { "content ignoring case", PR_SENDER_NAME, TABLE_SORT_ASCEND, &leaves[1] },
        { "text comparison", PR_SUBJECT, TABLE_SORT_DESCEND, &leaves[2] },
        { "and, or, not, exist", PR_MESSAGE_FLAGS, TABLE_SORT_ASCEND, &andOf },
    };
    size_t victim = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<IMAPITable> a = Open(indexed), b = Open(byRow), w = Open(indexed);
        SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { c.sortTag, c.order } } };
        for (IMAPITable* t : { a.p, b.p, w.p }) {
            if (c.sortTag) {
                ASSERT_EQ(t->SortTable(LPSSORTORDERSET_OF(sort), 0), S_OK);
            }
            if (c.res) {
                ASSERT_EQ(t->Restrict(const_cast<LPSRestriction>(c.res), 0), S_OK);
            }
        }
        bool ready = false;
        ASSERT_EQ(tlv::mapi::HrWaitForPositionIndex(w.p, &ready), S_OK);
        ULONG rowCount = 0;
        ASSERT_EQ(b->GetRowCount(0, &rowCount), S_OK);
        EXPECT_EQ(ready, rowCount >= 1024) << "an index for every order of 1,024 rows or more";
        Script ra, rb, rw;
        ra.t = a.p;
        rb.t = b.p;
        rw.t = w.p;
        ra.Before();
        rb.Before();
        rw.Before();
        // Alternately a message near the bookmarks' rows and one far from them.
        ObjectId gone = ids[(victim * 97 + 40) % ids.size()];
        ids.erase(ids.begin() + static_cast<std::ptrdiff_t>((victim++ * 97 + 40) % ids.size()));
        ASSERT_TRUE(ctx->db().DeleteMessage(gone).ok());
        {
            // Another process, on a connection of its own, adds a message and marks one read; the
            // tables learn of it from the change log.
            StoreDb other;
            ASSERT_TRUE(other.Open((dir / "s.tlvstore").string()).ok());
            Transaction tx(other.db());
            ObjectId added = 0;
            ASSERT_TRUE(other.InsertMessage(folder, 0, added).ok());
            ASSERT_TRUE(other
                            .SaveMessage(added,
                                { { PR_SUBJECT, DbValue::String("banana") },
                                    { PR_MESSAGE_DELIVERY_TIME, DbValue::Integer(25) },
                                    { PR_MESSAGE_FLAGS, DbValue::Integer(0) } },
                                ChangeKind::Created)
                            .ok());
            ASSERT_TRUE(other.SetMessageFlags(ids[(victim * 31) % ids.size()], 0).ok());
            ASSERT_TRUE(tx.Commit().ok());
            ids.push_back(added);
        }
        ctx->Poll();
        HrDispatchNotifications(0);
        ra.After();
        rb.After();
        rw.After();
        EXPECT_EQ(ra.out, rb.out);
        EXPECT_EQ(rw.out, rb.out);
        EXPECT_NE(ra.out.find("q0:"), std::string::npos);
    }
}

} // namespace
