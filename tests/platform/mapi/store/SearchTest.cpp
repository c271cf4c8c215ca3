// Full-text search as a contents-table restriction: a table of queries (words, prefixes, phrases,
// fields, punctuation that must stay literal, and searches combined with date, unread and
// attachment restrictions) over a small store gives exactly the expected messages; saves, changes
// and deletes show at once; a store written before the index existed gets one when it is opened,
// in the background, losing nothing.
#include "mapi/SearchProps.h"
#include "mapi/store/StoreSearch.h"
#include "mapi/store/detail/EntryIds.h"
#include "mapi/store/detail/StoreDb.h"

#include "MapiStoreFixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <strings.h>
#include <thread>

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// One day in FILETIME ticks of 100 ns: 24 * 60 * 60 * 10000000.
constexpr std::int64_t kDay = 864000000000LL;

// The restriction searching for the query that v (a PR_TLV_SEARCH value) holds.
SRestriction SearchFor(SPropValue* v)
{
    SRestriction r {};
    r.rt = RES_CONTENT;
    // The restriction keeps the pointer v. The caller's value must outlive it, and changing that
    // value's text changes the query the next time the same restriction is applied.
    r.res.resContent = { FL_SUBSTRING | FL_IGNORECASE, PR_TLV_SEARCH, v };
    return r;
}

struct Person {
    const char* name;
    const char* address;
};

// One message to write. The strings are borrowed, so they need to live only until Write returns.
struct Mail {
    const char* subject;
    Person from;
    std::vector<Person> to;
    const char* body;
    // Multiplied by kDay for the delivery time; the date restrictions count in the same days.
    int day;
    bool read;
    const char* attachment; // file name, or null
};

// Names and domains are part of the expected results: Alice is at example.com and Carol at
// example.org, which is why from:example.org finds Carol's message alone.
const Person kAlice { "Alice Smith", "alice@example.com" };
const Person kBob { "Bob Jones", "bob@corp.test" };
const Person kCarol { "Carol White", "carol@example.org" };
const Person kDave { "Dave Brown", "dave@corp.test" };
const Person kEve { "Eve", "eve@elsewhere.test" };

// Inbox messages; Archive holds one more ("Archived invoice").
const std::vector<Mail> kInbox = {
    { "Quarterly invoice", kAlice, { kBob }, "Please find the invoice attached for March.", 10, false,
        "invoice-march.pdf" },
    { "Lunch plans", kBob, { kAlice }, "The quick brown fox jumps over the lazy dog.", 12, true, nullptr },
    { "Re: Quarterly invoice", kCarol, { kAlice, kBob }, "Brown quick fox? No idea.", 15, true, "notes.txt" },
    { "Caf\xC3\xA9 meeting", kDave, { kCarol }, "Meet at the caf\xC3\xA9 on Friday.", 20, false, nullptr },
    { "Project Falcon", kAlice, { kDave, kCarol }, "Falconry is not the topic.", 25, true, nullptr },
    { "AND OR NOT", kEve, { kAlice }, "NEAR(operators) are \"quoted\" here * ^ -", 30, false, nullptr },
};

class SearchTest : public MapiStoreTest {
protected:
    void SetUp() override
    {
        // The base class must open the store first, since both folders are made under its root.
        MapiStoreTest::SetUp();
        inbox = MakeFolder(root.get(), "Inbox");
        archive = MakeFolder(root.get(), "Archive");
        for (const Mail& m : kInbox)
            Write(inbox.get(), m);
        Write(archive.get(), { "Archived invoice", kBob, { kAlice }, "old invoice", 5, true, nullptr });
    }

    // Builds the message in the order properties, recipients, attachment, and only then saves it,
    // so the store sees one complete message. Returns its entry identifier for later changes,
    // moves and deletes.
    std::string Write(IMAPIFolder* folder, const Mail& mail)
    {
        Ref<IMessage> m;
        EXPECT_EQ(folder->CreateMessage(nullptr, 0, m.put()), S_OK);
        SPropValue v[6]
            = { mapitest::Str(PR_SUBJECT, mail.subject), mapitest::Str(PR_SENDER_NAME, mail.from.name),
                  mapitest::Str(PR_SENDER_EMAIL_ADDRESS, mail.from.address),
                  mapitest::Str(PR_BODY, mail.body), TimeProp(PR_MESSAGE_DELIVERY_TIME, mail.day * kDay),
                  mapitest::Long(PR_MESSAGE_FLAGS, mail.read ? MSGFLAG_READ : 0) };
        EXPECT_EQ(m->SetProps(6, v, nullptr), S_OK);
        // Owns the recipient properties. The address list built below only points into these
        // arrays, so the vector must be complete before the pointers are taken and must live until
        // ModifyRecipients returns.
        std::vector<std::array<SPropValue, 3>> rows;
        for (const Person& p : mail.to)
            rows.push_back({ mapitest::Long(PR_RECIPIENT_TYPE, MAPI_TO),
                mapitest::Str(PR_DISPLAY_NAME, p.name), mapitest::Str(PR_EMAIL_ADDRESS, p.address) });
        // An ADRLIST has a variable number of entries behind its header. CbNewADRLIST gives the
        // bytes for both, and the vector frees them on return.
        std::vector<char> buf(CbNewADRLIST(rows.size()));
        auto* al = reinterpret_cast<LPADRLIST>(buf.data());
        al->cEntries = static_cast<ULONG>(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            al->aEntries[i] = { 0, 3, rows[i].data() };
        // Mails without recipients, such as the batch and overdue ones, skip the call instead of
        // passing an empty list.
        if (!rows.empty()) {
            EXPECT_EQ(m->ModifyRecipients(MODRECIP_ADD, al), S_OK);
        }
        if (mail.attachment) {
            ULONG num = 0;
            Ref<IAttach> a;
            EXPECT_EQ(m->CreateAttach(nullptr, 0, &num, a.put()), S_OK);
            SPropValue av[2] = { mapitest::Long(PR_ATTACH_METHOD, ATTACH_BY_VALUE),
                mapitest::Str(PR_ATTACH_LONG_FILENAME, mail.attachment) };
            // The attachment gets a method and a file name but no data; the name is all the
            // searches look for.
            EXPECT_EQ(a->SetProps(2, av, nullptr), S_OK);
            // Saving the attachment hands it to the message; it reaches the store only with the
            // message's own SaveChanges below. Without this call it would be dropped.
            EXPECT_EQ(a->SaveChanges(0), S_OK);
        }
        EXPECT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        return EntryIdOf(m.get());
    }

    // The subjects a restriction gives in a folder's contents table, sorted; "error" and the result
    // when the restriction fails.
    static std::multiset<std::string> Found(IMAPIFolder* folder, SRestriction* res, HRESULT* phr = nullptr)
    {
        // A new table each time, so no restriction, sort order or cursor is left over from an
        // earlier search.
        Ref<IMAPITable> t;
        EXPECT_EQ(folder->GetContentsTable(0, t.put()), S_OK);
        HRESULT hr = t->Restrict(res, 0);
        if (phr)
            *phr = hr;
        // No message has this subject, so a failed restriction shows up as a mismatch and cannot
        // pass for an empty result.
        if (FAILED(hr))
            return { "error" };
        ULONG count = 0;
        EXPECT_EQ(t->GetRowCount(0, &count), S_OK);
        // A multiset, so that two messages with the same subject count twice, as the copied and
        // the moved one do in the archive.
        std::multiset<std::string> out;
        for (const std::string& s : Column(AllRows(t.get(), { PR_SUBJECT }), 0))
            out.insert(s);
        // The row count and the rows actually read must agree; they are two separate questions to
        // the table.
        EXPECT_EQ(count, out.size());
        return out;
    }

    // The value and the restriction pointing to it live in this frame, which is enough because
    // Found finishes with its table before returning.
    static std::multiset<std::string> Search(IMAPIFolder* folder, const char* query)
    {
        SPropValue v = mapitest::Str(PR_TLV_SEARCH, query);
        SRestriction r = SearchFor(&v);
        return Found(folder, &r);
    }

    Ref<IMAPIFolder> inbox, archive;
};

// The subjects of kInbox in the same order; they must be changed together with it.
const char* const kInvoice = "Quarterly invoice";
const char* const kLunch = "Lunch plans";
const char* const kReInvoice = "Re: Quarterly invoice";
const char* const kCafe = "Caf\xC3\xA9 meeting";
const char* const kFalcon = "Project Falcon";
const char* const kOperators = "AND OR NOT";

// The cases fix these rules: every word must match, in any field unless one is named. An unquoted
// word of two or more letters is a prefix, so "NOT invoice" finds the reply through notes.txt. A
// single letter must match a whole word, so "quick b" finds nothing although "quick brown" finds
// two. A query without any word restricts nothing.
TEST_F(SearchTest, QueriesFindExactlyTheMessagesThatMatch)
{
    const std::multiset<std::string> all = { kInvoice, kLunch, kReInvoice, kCafe, kFalcon, kOperators };
    struct Case {
        const char* query;
        // Subjects, since each inbox message has a different one.
        std::multiset<std::string> expected;
    } cases[] = {
        { "invoice", { kInvoice, kReInvoice } }, // subject, body; Archive is another folder
        { "INVO", { kInvoice, kReInvoice } }, // a prefix, any case
        { "invo*", { kInvoice, kReInvoice } },
        { "quick brown", { kLunch, kReInvoice } }, // every word, in any order
        { "\"quick brown\"", { kLunch } }, // a phrase keeps its order
        { "\"brown quick\"", { kReInvoice } },
        { "\"quick bro", { kLunch } }, // an unclosed phrase ends in a prefix
        { "\"lazy do\"", {} }, // a closed phrase does not
        { "from:alice", { kInvoice, kFalcon } },
        { "to:alice", { kLunch, kReInvoice, kOperators } },
        { "alice", { kInvoice, kLunch, kReInvoice, kFalcon, kOperators } },
        { "from:example.org", { kReInvoice } }, // addresses, as their parts
        { "FROM:\"alice smith\"", { kInvoice, kFalcon } },
        { "subject:falcon", { kFalcon } },
        { "subject:quick", {} },
        { "to:carol from:dave", { kCafe } },
        { "cafe", { kCafe } }, // accents do not count
        { "CAF\xC3\x89", { kCafe } },
        { "pdf", { kInvoice } }, // attachment names
        { "notes.txt", { kReInvoice } },
        { "falcon", { kFalcon } },
        // Words FTS5 would read as operators, and its punctuation, are only words here.
        { "AND", { kOperators } },
        { "\"OR NOT\"", { kOperators } },
        { "OR NOT", { kOperators, kFalcon, kReInvoice } }, // or...: example.org; not...: notes.txt
        { "NOT invoice", { kReInvoice } },
        { "invoice OR lunch", {} },
        { "NEAR(operators)", { kOperators } },
        { "-invoice", { kInvoice, kReInvoice } },
        { "^quick", { kLunch, kReInvoice } },
        { "\"quoted\"", { kOperators } },
        { "{subject}:falcon", {} }, // braces are punctuation: the phrase "subject falcon"
        { "x:invoice", {} }, // no such field: the words "x invoice"
        { "zebra", {} },
        { "q", {} }, // one letter is a word of its own, not a prefix
        { "quick b", {} },
        { "", all }, // nothing to look for
        { "  * \" ^ - ", all },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Search(inbox.get(), c.query), c.expected);
    }
    // The same word in the other folder finds only that folder's message, so a search stays within
    // its table.
    EXPECT_EQ(Search(archive.get(), "invoice"), std::multiset<std::string>({ "Archived invoice" }));
}

TEST_F(SearchTest, SearchCombinesWithDateUnreadAndAttachmentRestrictions)
{
    // The text is filled in for each case below; parts[0] points to this value.
    SPropValue word = mapitest::Str(PR_TLV_SEARCH, "");
    // Both ends are included by RELOP_GE and RELOP_LE. From day 14 to day 25 lie the messages of
    // days 15, 20 and 25, the last exactly on the limit; days 10, 12 and 30 fall outside.
    SPropValue since = TimeProp(PR_MESSAGE_DELIVERY_TIME, 14 * kDay);
    SPropValue until = TimeProp(PR_MESSAGE_DELIVERY_TIME, 25 * kDay);
    SPropValue hasAttach = mapitest::Bool(PR_HASATTACH, true);
    SRestriction parts[5] {};
    // The cases refer to these by index: 0 is the search, 1 and 2 the date limits, 3 unread, 4
    // with attachments.
    parts[0].rt = RES_CONTENT;
    parts[0].res.resContent = { FL_SUBSTRING, PR_TLV_SEARCH, &word };
    parts[1].rt = RES_PROPERTY;
    parts[1].res.resProperty = { RELOP_GE, PR_MESSAGE_DELIVERY_TIME, &since };
    parts[2].rt = RES_PROPERTY;
    parts[2].res.resProperty = { RELOP_LE, PR_MESSAGE_DELIVERY_TIME, &until };
    parts[3].rt = RES_BITMASK;
    // BMR_EQZ holds when the masked bit is clear, so this selects messages whose read flag is not
    // set.
    parts[3].res.resBitMask = { BMR_EQZ, PR_MESSAGE_FLAGS, MSGFLAG_READ };
    parts[4].rt = RES_PROPERTY;
    parts[4].res.resProperty = { RELOP_EQ, PR_HASATTACH, &hasAttach };
    struct Case {
        const char* query;
        // For "alice" with 1, 2 and 3, the unread messages are those of days 10, 20 and 30. The
        // dates leave only day 20, which Alice neither sent nor received, so nothing is found.
        std::vector<int> with; // parts AND-ed with the search
        std::multiset<std::string> expected;
    } cases[] = {
        { "invoice", { 3 }, { kInvoice } }, // unread
        { "invoice", { 1 }, { kReInvoice } }, // since day 14
        { "", { 1, 2 }, { kReInvoice, kCafe, kFalcon } }, // a date range alone
        { "quick", { 4 }, { kReInvoice } }, // with attachments
        { "alice", { 1, 2, 3 }, {} },
        { "", { 3, 4 }, { kInvoice } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // Copying parts[0] copies only its pointer to word, so setting the text here reaches the
        // copy in the list as well.
        word.Value.lpszA = const_cast<char*>(c.query);
        std::vector<SRestriction> and_ { parts[0] };
        for (int i : c.with)
            and_.push_back(parts[i]);
        SRestriction r {};
        r.rt = RES_AND;
        // The pointer is taken after the last push_back, as growing the vector may move its
        // elements.
        r.res.resAnd = { static_cast<ULONG>(and_.size()), and_.data() };
        EXPECT_EQ(Found(inbox.get(), &r), c.expected);
    }
}

TEST_F(SearchTest, SavesChangesAndDeletesShowAtOnce)
{
    // "zebra" stands both in the subject and in the attachment's name, so that the two can be told
    // apart once the subject changes.
    std::string eid
        = Write(inbox.get(), { "Zebra crossing", kEve, { kBob }, "stripes", 40, false, "zebra.png" });
    EXPECT_EQ(Search(inbox.get(), "zebra"), std::multiset<std::string>({ "Zebra crossing" }));
    // Combines a recipient field with a word from the body, so all parts of the new message must
    // be indexed.
    EXPECT_EQ(Search(inbox.get(), "to:bob stripes"), std::multiset<std::string>({ "Zebra crossing" }));
    {
        Ref<IMessage> m = OpenAs<IMessage>(store.get(), eid);
        ASSERT_EQ(Set(m.get(), mapitest::Str(PR_SUBJECT, "Horse crossing")), S_OK);
        ASSERT_EQ(m->SaveChanges(0), S_OK);
    }
    // The old subject must leave the index when the message is saved again, not merely gain the
    // new words beside it.
    EXPECT_EQ(Search(inbox.get(), "subject:zebra"), std::multiset<std::string>());
    EXPECT_EQ(
        Search(inbox.get(), "zebra"), std::multiset<std::string>({ "Horse crossing" })); // the file name
    EXPECT_EQ(Search(inbox.get(), "horse"), std::multiset<std::string>({ "Horse crossing" }));

    // A copy is found in its folder, a moved message in its new one.
    SBinary bin { static_cast<ULONG>(eid.size()), reinterpret_cast<LPBYTE>(eid.data()) };
    ENTRYLIST list { 1, &bin };
    // The copy is a message of its own; eid still names the original in the inbox.
    ASSERT_EQ(inbox->CopyMessages(&list, nullptr, archive.get(), 0, nullptr, 0), S_OK);
    EXPECT_EQ(Search(archive.get(), "horse"), std::multiset<std::string>({ "Horse crossing" }));
    ASSERT_EQ(inbox->CopyMessages(&list, nullptr, archive.get(), 0, nullptr, MESSAGE_MOVE), S_OK);
    EXPECT_EQ(Search(inbox.get(), "horse"), std::multiset<std::string>());
    // The earlier copy and the moved original.
    EXPECT_EQ(Search(archive.get(), "horse").size(), 2u);

    // Deleting messages, and then their folder, leaves nothing in the index.
    ASSERT_EQ(archive->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    // The list still holds the identifier from before the move, so this also shows that a moved
    // message keeps it. The copy remains.
    EXPECT_EQ(Search(archive.get(), "horse").size(), 1u);
    // DEL_MESSAGES is needed because the folder still holds the horse copy and the archived
    // invoice.
    ASSERT_EQ(root->DeleteFolder(static_cast<ULONG>(EntryIdOf(archive.get()).size()),
                  reinterpret_cast<LPENTRYID>(EntryIdOf(archive.get()).data()), 0, nullptr, DEL_MESSAGES),
        S_OK);
    // Lets go of the deleted folder before the store is closed and its file read directly.
    archive.reset();
    Close();
    // Looks into the file itself, since a search through a folder could not show index entries
    // whose message is gone. The text goes straight to FTS5 here, so this OR is a real operator,
    // unlike in the queries above.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(raw,
            "SELECT (SELECT count(*) FROM search_index WHERE search_index MATCH 'horse OR archived'), "
            "(SELECT count(*) FROM search_text), (SELECT count(*) FROM messages WHERE folder_id IS NOT NULL)",
            -1, &st, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    // search_text must hold one row for each message that is in a folder, with none left over from
    // the deletes.
    EXPECT_EQ(sqlite3_column_int(st, 1), sqlite3_column_int(st, 2));
    // sqlite3_close refuses to close a connection that still has an open statement.
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST_F(SearchTest, AnOpenSearchTableFollowsNewAndDeletedMessages)
{
    SPropValue v = mapitest::Str(PR_TLV_SEARCH, "zebra");
    SRestriction r = SearchFor(&v);
    Ref<IMAPITable> t;
    ASSERT_EQ(inbox->GetContentsTable(0, t.put()), S_OK);
    ASSERT_EQ(t->Restrict(&r, 0), S_OK);
    // Starts at a wrong value, so a call that never wrote the count could not pass for zero.
    ULONG count = 9;
    ASSERT_EQ(t->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 0u);
    Write(inbox.get(), { "Zebra crossing", kEve, { kBob }, "stripes", 40, false, nullptr });
    Write(inbox.get(), { "Horse", kEve, { kBob }, "no stripes", 41, false, nullptr });
    // Delivers the pending notifications, through which the open table learns of both messages.
    // Only the first matches, so the count goes from 0 to 1.
    HrDispatchNotifications(0);
    ASSERT_EQ(t->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(Column(AllRows(t.get(), { PR_SUBJECT }), 0), std::vector<std::string>({ "Zebra crossing" }));
}

// A search table reads its rows through the index: paging both ways, seeks, positions and
// bookmarks give the matching messages in the table's order, as they do in a folder's table.
TEST_F(SearchTest, ASearchTablePagesSeeksAndKeepsBookmarks)
{
    std::vector<std::string> expected; // in the natural (creation) order
    // Works out the matches without the index: two of the inbox mails contain the word. The loop
    // below adds every third of 120 messages, which is 40 more, so 42 in all.
    for (const Mail& m : kInbox)
        if (std::string(m.subject).find("invoice") != std::string::npos
            || std::string(m.body).find("invoice") != std::string::npos)
            expected.push_back(m.subject);
    for (int n = 0; n < 120; ++n) {
        std::string subject = "batch " + std::to_string(n) + (n % 3 == 0 ? " invoice" : " other");
        Write(inbox.get(), { subject.c_str(), kEve, {}, "", 50 + n % 7, n % 2 == 0, nullptr });
        if (n % 3 == 0)
            expected.push_back(subject);
    }
    SPropValue v = mapitest::Str(PR_TLV_SEARCH, "invoice");
    SRestriction r = SearchFor(&v);
    Ref<IMAPITable> t;
    ASSERT_EQ(inbox->GetContentsTable(0, t.put()), S_OK);
    ASSERT_EQ(t->Restrict(&r, 0), S_OK);
    SizedSPropTagArray(1, cols) = { 1, { PR_SUBJECT } };
    ASSERT_EQ(t->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
    // Reads n rows from the cursor and moves it past them; a negative n reads the rows before the
    // cursor. The rows come in table order either way.
    auto page = [&](LONG n) {
        std::vector<std::string> out;
        LPSRowSet rs = nullptr;
        EXPECT_EQ(t->QueryRows(n, 0, &rs), S_OK);
        for (ULONG i = 0; rs && i < rs->cRows; ++i)
            out.push_back(rs->aRow[i].lpProps[0].Value.lpszA);
        FreeProws(rs);
        return out;
    };
    ULONG count = 0;
    ASSERT_EQ(t->GetRowCount(0, &count), S_OK);
    ASSERT_EQ(count, expected.size());
    std::vector<std::string> all;
    // Pages until one is empty: 42 rows make six full pages of 7. The cursor ends behind the last
    // row, which the backward read below needs.
    for (std::vector<std::string> p; !(p = page(7)).empty();)
        all.insert(all.end(), p.begin(), p.end());
    EXPECT_EQ(all, expected);
    // Backwards from the end, and a seek to the middle.
    std::vector<std::string> back = page(-5);
    EXPECT_EQ(back, std::vector<std::string>(expected.end() - 5, expected.end()));
    LONG sought = 0;
    ASSERT_EQ(t->SeekRow(BOOKMARK_BEGINNING, 20, &sought), S_OK);
    EXPECT_EQ(sought, 20);
    ULONG row = 0, num = 0, den = 0;
    ASSERT_EQ(t->QueryPosition(&row, &num, &den), S_OK);
    EXPECT_EQ(row, 20u);
    BOOKMARK bk = 0;
    // Marks row 20, where the seek has just put the cursor.
    ASSERT_EQ(t->CreateBookmark(&bk), S_OK);
    // Moves the cursor on, so that the later seek has to use the bookmark and not a position that
    // happened to stay.
    EXPECT_EQ(page(2), std::vector<std::string>(expected.begin() + 20, expected.begin() + 22));
    // Deleting matches before the bookmark leaves it on its row.
    Ref<IMAPITable> plain;
    ASSERT_EQ(inbox->GetContentsTable(0, plain.put()), S_OK);
    ASSERT_EQ(plain->Restrict(&r, 0), S_OK);
    SizedSPropTagArray(1, eidCol) = { 1, { PR_ENTRYID } };
    ASSERT_EQ(plain->SetColumns(LPSPROPTAGARRAY_OF(eidCol), 0), S_OK);
    LPSRowSet first = nullptr;
    ASSERT_EQ(plain->QueryRows(3, 0, &first), S_OK);
    ASSERT_EQ(first->cRows, 3u);
    // These entries point into the rows of first, which may therefore be freed only after
    // DeleteMessages.
    std::vector<SBinary> bins;
    for (ULONG i = 0; i < first->cRows; ++i)
        bins.push_back(first->aRow[i].lpProps[0].Value.bin);
    ENTRYLIST list { ULONG(bins.size()), bins.data() };
    ASSERT_EQ(inbox->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    FreeProws(first);
    // Lets the table t take in the three deletes before its bookmark and positions are checked.
    HrDispatchNotifications(0);
    ASSERT_EQ(t->SeekRow(bk, 0, nullptr), S_OK);
    // Still the row that was number 20 in the full list, although it now has a lower number.
    EXPECT_EQ(page(1), std::vector<std::string>(expected.begin() + 20, expected.begin() + 21));
    ASSERT_EQ(t->QueryPosition(&row, &num, &den), S_OK);
    // With three rows gone before it, the bookmarked row is number 17, and reading it moved the
    // cursor to 18.
    EXPECT_EQ(row, 18u);
    ASSERT_EQ(t->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, expected.size() - 3);
    ASSERT_EQ(t->FreeBookmark(bk), S_OK);

    // Sorted by subject, descending, through the same search.
    SizedSSortOrderSet(1, bySubject) = { 1, 0, 0, { { PR_SUBJECT, TABLE_SORT_DESCEND } } };
    ASSERT_EQ(t->SortTable(LPSSORTORDERSET_OF(bySubject), 0), S_OK);
    // Leaves out the three deleted matches: both mails from kInbox and batch 0.
    std::vector<std::string> sorted(expected.begin() + 3, expected.end());
    // Compares as text without regard to case, to match the table's order. Descending, the numbers
    // run 99, 96, 93, 90, 9, 87, because the space after 9 sorts before a digit.
    std::sort(sorted.begin(), sorted.end(),
        [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) > 0; });
    all.clear();
    // Relies on the sort having put the cursor back at the first row. The 39 rows come as four
    // pages of 9 and one of 3.
    for (std::vector<std::string> p; !(p = page(9)).empty();)
        all.insert(all.end(), p.begin(), p.end());
    EXPECT_EQ(all, sorted);
}

// The store-wide table: searches every folder at once, each row naming its own folder, and follows
// saves, moves and deletes anywhere.
TEST_F(SearchTest, TheStoreWideTableSearchesEveryFolder)
{
    Ref<IMAPITable> t;
    ASSERT_EQ(HrOpenStoreMessagesTable(store.get(), t.put()), S_OK);
    // Shared by the restriction and the lambda below, which only exchanges its text.
    SPropValue v = mapitest::Str(PR_TLV_SEARCH, "");
    SRestriction r = SearchFor(&v);
    // Applies a new query to the same open table and gives each match with its folder. The
    // restriction stays in force afterwards, and later steps count on that.
    auto found = [&](const char* query) {
        v.Value.lpszA = const_cast<char*>(query);
        EXPECT_EQ(t->Restrict(&r, 0), S_OK);
        std::multiset<std::string> out;
        for (const auto& row : AllRows(t.get(), { PR_SUBJECT, PR_PARENT_ENTRYID })) {
            const std::string& parent = row[1].s;
            // A row is placed by its parent's identifier; one that belongs to neither folder is
            // marked "?", so it fails the comparison.
            out.insert(row[0].s
                + (parent == EntryIdOf(inbox.get())          ? " @inbox"
                        : parent == EntryIdOf(archive.get()) ? " @archive"
                                                             : " @?"));
        }
        ULONG count = 0;
        EXPECT_EQ(t->GetRowCount(0, &count), S_OK);
        EXPECT_EQ(count, out.size());
        return out;
    };
    using Set = std::multiset<std::string>;
    EXPECT_EQ(found("invoice"),
        Set({ "Quarterly invoice @inbox", "Re: Quarterly invoice @inbox", "Archived invoice @archive" }));
    EXPECT_EQ(found("from:bob"), Set({ "Lunch plans @inbox", "Archived invoice @archive" }));
    // The empty query finds everything: six messages in the inbox and one in the archive.
    EXPECT_EQ(found("").size(), kInbox.size() + 1);

    // A message saved in a new folder, then moved: the open table follows.
    Ref<IMAPIFolder> other = MakeFolder(root.get(), "Other");
    std::string eid = Write(other.get(), { "Invoice overdue", kDave, {}, "", 60, false, nullptr });
    v.Value.lpszA = const_cast<char*>("invoice");
    ASSERT_EQ(t->Restrict(&r, 0), S_OK);
    ULONG count = 0;
    ASSERT_EQ(t->GetRowCount(0, &count), S_OK);
    // The three matches from before and the overdue invoice in the new folder, which did not exist
    // when the table was opened.
    EXPECT_EQ(count, 4u);
    SBinary bin { static_cast<ULONG>(eid.size()), reinterpret_cast<LPBYTE>(eid.data()) };
    ENTRYLIST list { 1, &bin };
    ASSERT_EQ(other->CopyMessages(&list, nullptr, archive.get(), 0, nullptr, MESSAGE_MOVE), S_OK);
    HrDispatchNotifications(0);
    // Leaves the table restricted to "overdue", so the count after the delete below has exactly
    // one row to lose.
    EXPECT_EQ(found("overdue"), Set({ "Invoice overdue @archive" }));
    ASSERT_EQ(archive->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    HrDispatchNotifications(0);
    // Asked without restricting again: the zero must come from the open table having followed the
    // delete.
    ASSERT_EQ(t->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 0u);
    // Also puts the "invoice" search back, which the sorted rows below are taken from.
    EXPECT_EQ(found("invoice").size(), 3u);
    // Sorted, and restricted without a search.
    SizedSSortOrderSet(1, bySubject) = { 1, 0, 0, { { PR_SUBJECT, TABLE_SORT_ASCEND } } };
    ASSERT_EQ(t->SortTable(LPSSORTORDERSET_OF(bySubject), 0), S_OK);
    EXPECT_EQ(Column(AllRows(t.get(), { PR_SUBJECT }), 0),
        std::vector<std::string>({ "Archived invoice", "Quarterly invoice", "Re: Quarterly invoice" }));
    SRestriction unread {};
    unread.rt = RES_BITMASK;
    unread.res.resBitMask = { BMR_EQZ, PR_MESSAGE_FLAGS, MSGFLAG_READ };
    // Replaces the search but keeps the sort order, so the unread messages come by subject. The
    // archived one is read and stays out.
    ASSERT_EQ(t->Restrict(&unread, 0), S_OK);
    EXPECT_EQ(Column(AllRows(t.get(), { PR_SUBJECT }), 0),
        std::vector<std::string>({ kOperators, kCafe, kInvoice }));
}

// Makes the file look as a build before the index wrote it: no index tables, schema version 3.
void MakeVersion3(const std::string& path)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // The drops and the version change go in one transaction, so the file is never left half
    // converted. No store may have it open at this point.
    ASSERT_EQ(sqlite3_exec(raw,
                  "BEGIN; DROP TABLE search_index; DROP TABLE search_text; DROP TABLE search_build; "
                  "PRAGMA user_version = 3; COMMIT;",
                  nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

// Does not use the fixture, because the file has to be written and set back before the provider
// opens it for the first time.
TEST(SearchIndexBuild, AStoreWithoutTheIndexGetsItOnOpenLosingNothing)
{
    auto dir = mapitest::MakeScratchFolder("mapi-store-tests");
    std::string path = (dir / "old.tlvstore").string();
    constexpr int kCount = 1300; // several build batches
    ObjectId folder = 0;
    {
        // The block ends the connection before MakeVersion3 changes the same file through another
        // one.
        StoreDb db;
        ASSERT_TRUE(db.Create(path, "Personal Folders").ok());
        // One transaction for all messages; committing each of the 1300 alone would be far slower.
        Transaction tx(db.db());
        ASSERT_TRUE(db.CreateFolder(db.rootFolder(), "Inbox", 1, folder).ok());
        for (int n = 0; n < kCount; ++n) {
            ObjectId id = 0;
            ASSERT_TRUE(db.InsertMessage(folder, 0, id).ok());
            // The number makes each subject distinct, and the body splits the messages into two
            // halves of 650 for the count below.
            DbPropList props { { PR_SUBJECT, DbValue::String("report w" + std::to_string(n)) },
                { PR_BODY, DbValue::String(n % 2 ? "odd body" : "even body") } };
            ASSERT_TRUE(db.SaveMessage(id, props, ChangeKind::Created).ok());
        }
        ASSERT_TRUE(tx.Commit().ok());
    }
    MakeVersion3(path);

    Ref<IMsgStore> store;
    std::string error;
    ASSERT_EQ(HrOpenStoreFile(path, MDB_WRITE, store.put(), &error), S_OK) << error;
    Ref<IMAPIFolder> inbox;
    ULONG type = 0;
    {
        // The folder is known only by its number inside the store, so its entry identifier is put
        // together from that number and the store's record key.
        StoreUid uid {};
        std::string key = Get(store.get(), PR_RECORD_KEY).s;
        // Must hold before the copy, which would otherwise write past the end of uid.
        ASSERT_EQ(key.size(), uid.size());
        std::copy(key.begin(), key.end(), uid.begin());
        std::string eid = MakeEntryId(uid, EntryKind::Folder, folder);
        ASSERT_EQ(store->OpenEntry(static_cast<ULONG>(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()),
                      nullptr, 0, &type, reinterpret_cast<LPUNKNOWN*>(inbox.put())),
            S_OK);
    }
    SPropValue v = mapitest::Str(PR_TLV_SEARCH, "odd");
    SRestriction r = SearchFor(&v);
    // Until the build ends a search says so; it never gives a partial answer.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        // Read before the restriction is tried, and the order matters: once 100 has been reported
        // the search has to succeed, while a lower value may be out of date by the time Restrict
        // runs.
        OneProp progress = Get(store.get(), PR_TLV_SEARCH_PROGRESS);
        ASSERT_EQ(progress.hr, S_OK);
        ASSERT_GE(progress.l, 0);
        Ref<IMAPITable> t;
        ASSERT_EQ(inbox->GetContentsTable(0, t.put()), S_OK);
        HRESULT hr = t->Restrict(&r, 0);
        if (progress.l == 100) {
            EXPECT_EQ(hr, S_OK);
            ULONG count = 0;
            ASSERT_EQ(t->GetRowCount(0, &count), S_OK);
            // The odd numbers below 1300, so 650; a smaller count would mean that messages were
            // left out of the index.
            EXPECT_EQ(count, static_cast<ULONG>(kCount / 2));
            break;
        }
        // Either the build is still running, or it ended between the two calls. Asking for the
        // progress again tells that second case from a search answered too early.
        EXPECT_TRUE(hr == MAPI_E_BUSY || (hr == S_OK && Get(store.get(), PR_TLV_SEARCH_PROGRESS).l == 100))
            << std::hex << hr;
        // Ends the test if the build never finishes, instead of looping forever.
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The first and last messages and those around 500 and 1000, so that one skipped at either end
    // or between two batches would be noticed.
    for (int n : { 0, 1, 499, 500, 501, 999, 1000, kCount - 1 }) {
        SCOPED_TRACE(n);
        std::string q = "subject:w" + std::to_string(n) + "*";
        // q must live through this pass, as the restriction reads its text through v.
        v.Value.lpszA = q.data();
        Ref<IMAPITable> t;
        ASSERT_EQ(inbox->GetContentsTable(0, t.put()), S_OK);
        ASSERT_EQ(t->Restrict(&r, 0), S_OK);
        auto rows = Column(AllRows(t.get(), { PR_SUBJECT }), 0);
        // Looks for the one subject among the rows, because the prefix finds others too: w1*
        // matches 1, 10 to 19, 100 to 199 and 1000 to 1299, which is 411 messages.
        EXPECT_TRUE(std::find(rows.begin(), rows.end(), "report w" + std::to_string(n)) != rows.end());
    }
    // Bringing the file up to date must not change the folder's own message count.
    EXPECT_EQ(Get(inbox.get(), PR_CONTENT_COUNT).l, kCount);
}

} // namespace
