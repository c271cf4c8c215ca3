// Tests of the post office database: creation and checked opening (missing, locked, newer,
// corrupt and foreign files are refused and left unchanged), mailbox administration and the
// per-mailbox queues.
#include "mapi/postoffice/PostOffice.h"

#include "PoSession.h"

#include "mapi/postoffice/PostOfficeMailboxSource.h"
#include "platform/mapi/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

namespace tlv::mapi::postoffice {
namespace {

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on the database outside the post office code (to make foreign or damaged files).
void RawExec(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closing the last connection to a database in WAL mode folds the log into the main file, so a
    // later ReadFile of that file includes the change.
    sqlite3_close(db);
}

TEST(PostOffice, CreateThenOpenKeepsIdentity)
{
    mapitest::ScratchFolder dir { "postoffice-tests" };
    // The parent folder does not exist yet either, so Create has to make the whole path.
    std::string folder = dir.path("nested/po");
    std::unique_ptr<CPostOffice> po;
    ASSERT_TRUE(CPostOffice::Create(folder, "Head Office", "example.org", po));
    PoUid uid = po->Uid();
    EXPECT_NE(uid, PoUid {});
    // Closes the database first, so the values checked below come from the file and not from a
    // live object.
    po.reset();

    std::unique_ptr<CPostOffice> again;
    PoStatus st = CPostOffice::Open(folder, again);
    ASSERT_TRUE(st) << st.text;
    EXPECT_EQ(again->Name(), "Head Office");
    EXPECT_EQ(again->Domain(), "example.org");
    EXPECT_EQ(again->Uid(), uid);

    // On an existing post office Create refuses, while OpenOrCreate opens what is there. The
    // unchanged uid shows that the other name and domain did not lead to a new one.
    std::unique_ptr<CPostOffice> second;
    EXPECT_EQ(CPostOffice::Create(folder, "Other", "example.org", second).error, PoError::Exists);
    ASSERT_TRUE(CPostOffice::OpenOrCreate(folder, "Other", "other.org", second));
    EXPECT_EQ(second->Uid(), uid);

    // The journal mode is kept in the database file, so a plain connection that sets nothing
    // itself shows what Create chose.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(CPostOffice::DatabasePath(folder).c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    // The text belongs to the statement and must be read before sqlite3_finalize.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "wal");
    sqlite3_finalize(q);
    sqlite3_close(raw);
}

TEST(PostOffice, RefusesBadNamesAtCreation)
{
    mapitest::ScratchFolder dir { "postoffice-tests" };
    std::unique_ptr<CPostOffice> po;
    // The three refusals are an empty name, a space in the domain and a domain that begins with a
    // hyphen.
    EXPECT_EQ(CPostOffice::Create(dir.path("a"), "", "example.org", po).error, PoError::InvalidName);
    EXPECT_EQ(CPostOffice::Create(dir.path("b"), "PO", "exa mple.org", po).error, PoError::InvalidName);
    EXPECT_EQ(CPostOffice::Create(dir.path("c"), "PO", "-x.org", po).error, PoError::InvalidName);
    // The names are checked before anything is made on disk, so a refusal leaves no empty folder
    // behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path("a")));
}

// Each broken post office is refused with its own error and its bytes stay as they were.
TEST(PostOffice, OpenRefusesBrokenPostOfficesWithoutChangingThem)
{
    // A spoil function gets the path of a complete, closed post office and damages it in one way;
    // expected is the error that Open must then give.
    struct Case {
        const char* name;
        std::function<void(const std::string& dbPath)> spoil;
        PoError expected;
    } cases[] = {
        { "newer schema", [](const std::string& p) { RawExec(p, "PRAGMA user_version=99"); },
            PoError::Newer },
        { "no schema version", [](const std::string& p) { RawExec(p, "PRAGMA user_version=0"); },
            PoError::Corrupt },
        { "foreign database", [](const std::string& p) { RawExec(p, "PRAGMA application_id=7"); },
            PoError::NotAPostOffice },
        { "not a database", [](const std::string& p) { WriteFile(p, std::string(8192, 'x')); },
            PoError::NotAPostOffice },
        { "identity row missing", [](const std::string& p) { RawExec(p, "DELETE FROM post_office"); },
            PoError::Corrupt },
        { "damaged pages",
            [](const std::string& p) {
                // Leaving WAL mode moves all content into the main file and drops the log.
                // Otherwise an intact copy of the page could still be read from there.
                RawExec(p, "PRAGMA journal_mode=DELETE");
                std::string bytes = ReadFile(p);
                // The loop below changes bytes 4104 to 4295, which lie in the second page when
                // pages are 4096 bytes. The first 8 bytes, the size of a leaf page's header, stay,
                // so the page keeps its type while its content no longer makes sense.
                ASSERT_GT(bytes.size(), 4096u);
                // Scribble over the second page (a table's b-tree page).
                for (size_t i = 4096 + 8; i < 4096 + 200 && i < bytes.size(); ++i)
                    bytes[i] = static_cast<char>(0xA7);
                WriteFile(p, bytes);
            },
            PoError::Corrupt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapitest::ScratchFolder dir { "postoffice-tests" };
        // The distance from the start of the array is the index of the case, so the folders are
        // po-0, po-1 and so on.
        std::string folder = dir.path(std::string("po-") + std::to_string(&c - cases));
        {
            // The inner scope closes the post office before it is spoiled, so no open connection
            // holds the file or writes to it afterwards.
            std::unique_ptr<CPostOffice> po;
            ASSERT_TRUE(CPostOffice::Create(folder, "PO", "example.org", po));
            ASSERT_TRUE(po->AddMailbox("ann", "Ann"));
        }
        std::string path = CPostOffice::DatabasePath(folder);
        c.spoil(path);
        // Taken after the damage and compared after the refusal, so a repair or upgrade that Open
        // wrote to the main file would show.
        std::string before = ReadFile(path);
        std::unique_ptr<CPostOffice> po;
        PoStatus st = CPostOffice::Open(folder, po);
        EXPECT_EQ(st.error, c.expected) << PoErrorName(st.error) << ": " << st.text;
        // A refused open must not hand out an object, and the status has to carry a text as well
        // as the code.
        EXPECT_FALSE(po);
        EXPECT_FALSE(st.text.empty());
        EXPECT_EQ(ReadFile(path), before);
    }
}

TEST(PostOffice, OpenReportsMissingAndLocked)
{
    mapitest::ScratchFolder dir { "postoffice-tests" };
    std::unique_ptr<CPostOffice> po;
    PoStatus st = CPostOffice::Open(dir.path("nothing"), po);
    EXPECT_EQ(st.error, PoError::Missing);
    // The message has to name the folder that was looked for, and looking for it must not create
    // it.
    EXPECT_NE(st.text.find(dir.path("nothing")), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path("nothing")));

    std::string folder = dir.path("po");
    ASSERT_TRUE(CPostOffice::Create(folder, "PO", "example.org", po));
    po.reset();
    // Another process holding the database exclusively.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(CPostOffice::DatabasePath(folder).c_str(), &holder), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still lets readers in. The exclusive locking mode, set
    // before the file is first used, keeps them out too.
    ASSERT_EQ(
        sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE mailbox SET enabled=1;",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    st = CPostOffice::Open(folder, po, SOpenOptions { 50 });
    EXPECT_EQ(st.error, PoError::Locked) << st.text;
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    // In exclusive locking mode the locks outlast the COMMIT and go only when the connection
    // closes. The open below then succeeds, so being locked is a passing state and not damage.
    sqlite3_close(holder);
    EXPECT_TRUE(CPostOffice::Open(folder, po));
}

// Gives each test a new, empty post office in its own folder. If Create fails in SetUp, the test
// body does not run.
class Mailboxes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CPostOffice::Create(dir.path("po"), "PO", "example.org", po)); }
    // Declared before po so that it is destroyed after it: the database is closed while its folder
    // still exists.
    mapitest::ScratchFolder dir { "postoffice-tests" };
    std::unique_ptr<CPostOffice> po;
};

TEST_F(Mailboxes, AddRenameDisableList)
{
    SMailboxInfo ann;
    ASSERT_TRUE(po->AddMailbox("ann", "Ann Archer", &ann));
    EXPECT_EQ(ann.address, "ann@example.org");
    EXPECT_GT(ann.created, 0);
    ASSERT_TRUE(po->AddMailbox("bob.b", "Bob Baker"));
    // Names are compared without regard to case, so "ANN" is taken once "ann" exists. The same
    // holds for renaming below and for the lookups of "Bob" and "BOB".
    EXPECT_EQ(po->AddMailbox("ANN", "Other Ann").error, PoError::Collision);

    ASSERT_TRUE(po->RenameMailbox("bob.b", "bob"));
    EXPECT_EQ(po->RenameMailbox("bob", "Ann").error, PoError::Collision);
    EXPECT_EQ(po->RenameMailbox("nobody", "x").error, PoError::NotFound);
    ASSERT_TRUE(po->SetMailboxDisplayName("Bob", "Robert Baker"));
    ASSERT_TRUE(po->SetMailboxEnabled("ann", false));
    EXPECT_EQ(po->SetMailboxEnabled("nobody", false).error, PoError::NotFound);

    std::vector<SMailboxInfo> list;
    ASSERT_TRUE(po->ListMailboxes(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "ann");
    EXPECT_FALSE(list[0].enabled);
    EXPECT_EQ(list[1].name, "bob");
    EXPECT_EQ(list[1].displayName, "Robert Baker");
    EXPECT_EQ(list[1].address, "bob@example.org");
    EXPECT_TRUE(list[1].enabled);

    SMailboxInfo found;
    ASSERT_TRUE(po->FindMailbox("BOB", found));
    EXPECT_EQ(found.id, list[1].id);
}

TEST_F(Mailboxes, RefusesBadNames)
{
    // Dots may separate parts of a name but not begin it, end it or follow one another. Spaces,
    // "@", quotes and non-ASCII letters are refused, and so is a name of 65 characters.
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        { "ann", true },
        { "a.b-c_d9", true },
        { "", false },
        { ".ann", false },
        { "ann.", false },
        { "a..b", false },
        { "a b", false },
        { "ann@example.org", false },
        { "x'; DROP TABLE mailbox; --", false },
        { "\xc3\xa4nn", false },
        { std::string(65, 'a'), false },
    };
    for (const Case& c : cases) {
        // The check function and AddMailbox must agree on each name, so a caller can test a name
        // beforehand and get the same answer.
        EXPECT_EQ(IsValidMailboxName(c.name), c.valid) << c.name;
        EXPECT_EQ(po->AddMailbox(c.name, "Someone").ok(), c.valid) << c.name;
    }
    // The name "carl" is valid and not in use, so these errors can come only from the display
    // name, which may be neither empty nor broken over lines.
    EXPECT_EQ(po->AddMailbox("carl", "").error, PoError::InvalidName);
    EXPECT_EQ(po->AddMailbox("carl", "Line\nbreak").error, PoError::InvalidName);
}

TEST_F(Mailboxes, QueueIsPerMailboxOrderedAndIdempotent)
{
    SMailboxInfo ann, bob;
    ASSERT_TRUE(po->AddMailbox("ann", "Ann", &ann));
    ASSERT_TRUE(po->AddMailbox("bob", "Bob", &bob));
    std::vector<std::uint8_t> id1 { 1 }, id2 { 2 };
    // One call can queue for several mailboxes. A submission identifier counts per mailbox, so id1
    // for ann and id1 for bob are two messages.
    ASSERT_TRUE(po->Enqueue({ { ann.id, id1, { 'a', '1' } }, { bob.id, id1, { 'b', '1' } } }));
    ASSERT_TRUE(po->Enqueue({ { ann.id, id2, { 'a', '2' } } }));
    // The same submission again (after a crash before the sender learnt it was queued).
    ASSERT_TRUE(po->Enqueue({ { ann.id, id1, { 'a', '1' } } }));

    std::vector<SQueuedMessage> q;
    ASSERT_TRUE(po->PeekQueue(ann.id, 10, q));
    // Two and not three: the repeated id1 reported success but added nothing.
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].data, (std::vector<std::uint8_t> { 'a', '1' }));
    EXPECT_EQ(q[0].submissionId, id1);
    EXPECT_EQ(q[1].data, (std::vector<std::uint8_t> { 'a', '2' }));
    EXPECT_EQ(q[0].attempts, 0);

    // A message whose collection began and did not end goes behind the others.
    SQueuedMessage claimed;
    ClaimResult result {};
    ASSERT_TRUE(po->ClaimNext(ann.id, 0, claimed, result));
    ASSERT_EQ(result, ClaimResult::Claimed);
    EXPECT_EQ(claimed.data, (std::vector<std::uint8_t> { 'a', '1' }));
    // Gives the message back but keeps the attempt counted. The first message now has 1 attempt
    // and the second 0, so 'a2' comes before 'a1' although it was queued later.
    ASSERT_TRUE(po->ReleaseClaim(claimed.id));
    ASSERT_TRUE(po->PeekQueue(ann.id, 10, q));
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].data, (std::vector<std::uint8_t> { 'a', '2' }));
    EXPECT_EQ(q[1].attempts, 1);
    // This claim takes 'a2', which then has one attempt as well. With the attempts equal the older
    // 'a1' is next, and the second call gets it.
    ASSERT_TRUE(po->ClaimNext(ann.id, 0, claimed, result));
    ASSERT_TRUE(po->ClaimNext(ann.id, 0, claimed, result));
    EXPECT_EQ(claimed.data, (std::vector<std::uint8_t> { 'a', '1' }));
    // The count leaves out the claim just taken: 'a1' was tried once before, so it is 1 and not 2.
    EXPECT_EQ(claimed.attempts, 1);
    ASSERT_TRUE(po->Dequeue(claimed.id));
    // Removing a message that is already gone succeeds too, so a collector may repeat the call.
    ASSERT_TRUE(po->Dequeue(claimed.id));

    std::int64_t n = 0;
    ASSERT_TRUE(po->QueueLength(ann.id, n));
    EXPECT_EQ(n, 1);
    // Collected once, a repeated submission is not queued again.
    ASSERT_TRUE(po->Enqueue({ { ann.id, id1, { 'a', '1' } } }));
    // The submission identifier is remembered after the message has left the queue. Only 'a2'
    // remains for ann, and bob's message with the same identifier is untouched.
    ASSERT_TRUE(po->QueueLength(ann.id, n));
    EXPECT_EQ(n, 1);
    ASSERT_TRUE(po->QueueLength(bob.id, n));
    EXPECT_EQ(n, 1);
}

TEST_F(Mailboxes, SecondConnectionSeesChangesAtOnce)
{
    std::unique_ptr<CPostOffice> other;
    // Opened before the changes are made, so the second connection must read them from the file
    // and cannot rely on what it saw at opening.
    ASSERT_TRUE(CPostOffice::Open(dir.path("po"), other));
    SMailboxInfo ann;
    ASSERT_TRUE(po->AddMailbox("ann", "Ann", &ann));
    ASSERT_TRUE(po->Enqueue({ { ann.id, { 9 }, { 'x' } } }));
    SMailboxInfo seen;
    ASSERT_TRUE(other->FindMailbox("ann", seen));
    std::vector<SQueuedMessage> q;
    ASSERT_TRUE(other->PeekQueue(seen.id, 10, q));
    EXPECT_EQ(q.size(), 1u);
}

TEST_F(Mailboxes, DirectorySeesEveryMailboxWithItsState)
{
    ASSERT_TRUE(po->AddMailbox("ann", "Ann Archer"));
    ASSERT_TRUE(po->AddMailbox("bob", "Bob Baker"));
    ASSERT_TRUE(po->SetMailboxEnabled("bob", false));
    std::unique_ptr<CPostOffice> own;
    ASSERT_TRUE(CPostOffice::Open(dir.path("po"), own));
    // The source takes over a connection of its own, while po stays a separate one through which
    // the test makes changes.
    CPostOfficeMailboxSource source(std::move(own));
    EXPECT_EQ(source.uid(), po->Uid());
    EXPECT_EQ(source.postOfficeName(), "PO");
    EXPECT_EQ(source.mailDomain(), "example.org");
    std::vector<abook::SMailbox> list;
    ASSERT_TRUE(source.listMailboxes(list));
    EXPECT_EQ(list,
        (std::vector<abook::SMailbox> {
            { "ann", "Ann Archer", "", true }, { "bob", "Bob Baker", "", false } }));
    // Changes made elsewhere show at the next look.
    ASSERT_TRUE(po->AddMailbox("cy", "Cy Cole"));
    ASSERT_TRUE(source.listMailboxes(list));
    // Three and not five: each call replaces the content of the list instead of adding to it.
    EXPECT_EQ(list.size(), 3u);
}

// The claim another collector left on a mailbox's queued messages, as it stands in the file.
void SetClaim(const std::string& dbPath, std::int64_t mailboxId, const SClaimer& c, std::int64_t claimedAt)
{
    // Writes the claim columns directly, since a test cannot take a claim as another host or an
    // ended process. It also sets attempts to 1, as a real claim would have done.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                  "UPDATE queue SET claim_host = ?2, claim_boot = ?3, claim_pid = ?4, claim_start = ?5, "
                  "claim_token = ?6, claimed = ?7, attempts = 1 WHERE mailbox_id = ?1",
                  -1, &q, nullptr),
        SQLITE_OK);
    sqlite3_bind_int64(q, 1, mailboxId);
    sqlite3_bind_text(q, 2, c.host.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q, 3, c.boot.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(q, 4, c.pid);
    sqlite3_bind_int64(q, 5, c.start);
    sqlite3_bind_blob(q, 6, c.token.data(), static_cast<int>(c.token.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(q, 7, claimedAt);
    // EXPECT rather than ASSERT, so that the statement and the connection are closed even after a
    // failure.
    EXPECT_EQ(sqlite3_step(q), SQLITE_DONE) << sqlite3_errmsg(db);
    // Exactly one message must be hit. A wrong mailbox would otherwise leave the message
    // unclaimed, and the cases that expect a void claim would pass for nothing.
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_finalize(q);
    sqlite3_close(db);
}

// A queued message claimed by a collector that may still work on it is left alone; the claim of
// one that is gone is void and the message is collected again.
TEST_F(Mailboxes, ClaimsOfLiveCollectorsHoldAndThoseOfTheGoneAreVoid)
{
    // Static so that the lambda in the table can reach it without a capture. The token has to
    // exist while the cases run, because its claim counts as live only as long as the object does.
    static std::optional<CClaimToken> liveHere;
    liveHere.emplace();
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    struct Case {
        const char* name;
        // A function and not a value, so the claimer is made when its case is reached and the
        // process or object it names is in the wanted state at that moment.
        std::function<SClaimer()> claimer;
        std::int64_t age; // seconds since the claim was taken
        bool taken;
    } cases[] = {
        { "a live process of this host", test::LiveProcessClaimer, 0, false },
        { "a live object of this process", [] { return liveHere->Claimer(); }, 0, false },
        { "another host, lately",
            [] {
                // From here nobody can tell whether a process of another host still runs, so the
                // age of the claim decides. At 60 seconds it holds; the last case, 60 seconds
                // beyond the lease, is void.
                SClaimer c = test::LiveProcessClaimer();
                c.host = "elsewhere.example";
                return c;
            },
            60, false },
        { "a process that has ended", test::DeadProcessClaimer, 0, true },
        { "a dropped object of this process", [] { return CClaimToken().Claimer(); }, 0, true },
        { "the claiming object's own, its removal failed", [this] { return po->Claimer(); }, 0, true },
        { "a reused process id",
            [] {
                // The pid is in use, but its process did not start when the claimer did. It is
                // therefore another process that got the same number.
                SClaimer c = test::LiveProcessClaimer();
                c.start += 1;
                return c;
            },
            0, true },
        { "a process of an earlier boot",
            [] {
                // A pid and its start time mean something only within one boot, so a different
                // boot identifier voids the claim even though such a process runs now.
                SClaimer c = test::LiveProcessClaimer();
                c.boot = "00000000-0000-0000-0000-000000000000";
                return c;
            },
            0, true },
        { "another host, beyond the lease",
            [] {
                SClaimer c = test::LiveProcessClaimer();
                c.host = "elsewhere.example";
                return c;
            },
            kForeignClaimLeaseSeconds + 60, true },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SMailboxInfo mb;
        // Each case has its own mailbox, m1 to m9, so a message that stays claimed in one case
        // cannot affect the next, and submission identifier 1 can serve for all.
        ASSERT_TRUE(po->AddMailbox("m" + std::to_string(++n), "Someone", &mb));
        ASSERT_TRUE(po->Enqueue({ { mb.id, { 1 }, { 'x' } } }));
        SetClaim(CPostOffice::DatabasePath(dir.path("po")), mb.id, c.claimer(), now - c.age);
        SQueuedMessage q;
        ClaimResult result {};
        ASSERT_TRUE(po->ClaimNext(mb.id, 0, q, result));
        // AllClaimed means that a message waits but another collector holds it. The call itself
        // succeeds in both outcomes.
        EXPECT_EQ(result, c.taken ? ClaimResult::Claimed : ClaimResult::AllClaimed);
        if (c.taken) {
            EXPECT_EQ(q.attempts, 1);
            EXPECT_EQ(q.data, (std::vector<std::uint8_t> { 'x' }));
        }
    }
    // The static would otherwise keep the token alive after the test has ended.
    liveHere.reset();
}

TEST_F(Mailboxes, QueueIdsAreNeverReusedAndOnlyTheClaimerRemoves)
{
    SMailboxInfo ann;
    ASSERT_TRUE(po->AddMailbox("ann", "Ann", &ann));
    ASSERT_TRUE(po->Enqueue({ { ann.id, { 1 }, { 'a' } } }));
    SQueuedMessage first, second;
    ClaimResult result {};
    ASSERT_TRUE(po->ClaimNext(ann.id, 0, first, result));
    ASSERT_TRUE(po->Dequeue(first.id));

    // The queue is empty again; the next message still gets a new id, so a collector that is
    // slow to remove the first cannot remove it.
    ASSERT_TRUE(po->Enqueue({ { ann.id, { 2 }, { 'b' } } }));
    // A second object in the same process counts as a different collector, since claims belong to
    // the object and not just to the process.
    std::unique_ptr<CPostOffice> slow;
    ASSERT_TRUE(CPostOffice::Open(dir.path("po"), slow));
    ASSERT_TRUE(slow->ClaimNext(ann.id, 0, second, result));
    EXPECT_GT(second.id, first.id);
    // If the new message had been given the id of the removed one, this late call would ask to
    // remove it.
    ASSERT_TRUE(po->Dequeue(first.id));
    // Reports success but removes nothing, because the claim belongs to the other object; the
    // length below is still 1.
    ASSERT_TRUE(po->Dequeue(second.id)); // claimed by the other one
    std::int64_t n = 0;
    ASSERT_TRUE(po->QueueLength(ann.id, n));
    EXPECT_EQ(n, 1);
    // Nor does a second collector get what the first has claimed.
    SQueuedMessage none;
    ASSERT_TRUE(po->ClaimNext(ann.id, 0, none, result));
    EXPECT_EQ(result, ClaimResult::AllClaimed);
    ASSERT_TRUE(slow->Dequeue(second.id));
    ASSERT_TRUE(po->QueueLength(ann.id, n));
    EXPECT_EQ(n, 0);

    // With both connections closed and the queue empty, the next id can be right only if the
    // highest one used is kept in the file.
    slow.reset();
    po.reset();
    ASSERT_TRUE(CPostOffice::Open(dir.path("po"), po));
    ASSERT_TRUE(po->Enqueue({ { ann.id, { 3 }, { 'c' } } }));
    SQueuedMessage third;
    ASSERT_TRUE(po->ClaimNext(ann.id, 0, third, result));
    EXPECT_GT(third.id, second.id);
}

// A post office of the first schema opens, is upgraded in place and keeps its queue and memory.
TEST(PostOffice, OpensAndUpgradesAVersion1File)
{
    mapitest::ScratchFolder dir { "postoffice-tests" };
    std::string folder = dir.path("po");
    // SQLite creates a missing database file but not the folder for it.
    std::filesystem::create_directories(folder);
    std::string path = CPostOffice::DatabasePath(folder);
    // This schema has no claim columns. Its data cover what the upgrade must keep: one untried
    // message, one with an attempt, and submission 9 as already collected, dated now so that its
    // age plays no part.
    RawExec(path, R"sql(
CREATE TABLE post_office(id INTEGER PRIMARY KEY CHECK (id = 1), uid BLOB NOT NULL, name TEXT NOT NULL,
    domain TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE mailbox(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    display_name TEXT NOT NULL, created INTEGER NOT NULL, enabled INTEGER NOT NULL DEFAULT 1);
CREATE TABLE queue(id INTEGER PRIMARY KEY, mailbox_id INTEGER NOT NULL REFERENCES mailbox(id),
    submission_id BLOB NOT NULL, queued INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0,
    data BLOB NOT NULL, UNIQUE (mailbox_id, submission_id));
CREATE INDEX queue_by_mailbox ON queue(mailbox_id, attempts, id);
CREATE TABLE collected(mailbox_id INTEGER NOT NULL REFERENCES mailbox(id), submission_id BLOB NOT NULL,
    collected INTEGER NOT NULL, PRIMARY KEY (mailbox_id, submission_id));
CREATE INDEX collected_by_time ON collected(collected);
INSERT INTO post_office VALUES (1, x'00112233445566778899aabbccddeeff', 'Old Office', 'example.org', 1);
INSERT INTO mailbox VALUES (1, 'ann', 'Ann', 1, 1);
INSERT INTO queue VALUES (1, 1, x'01', 1, 0, x'61'), (2, 1, x'02', 1, 1, x'62');
INSERT INTO collected VALUES (1, x'09', strftime('%s', 'now'));
PRAGMA application_id = 1414288976;
PRAGMA user_version = 1;
)sql");
    std::unique_ptr<CPostOffice> po;
    PoStatus st = CPostOffice::Open(folder, po);
    ASSERT_TRUE(st) << st.text;
    EXPECT_EQ(po->Name(), "Old Office");
    std::vector<SQueuedMessage> q;
    ASSERT_TRUE(po->PeekQueue(1, 10, q));
    ASSERT_EQ(q.size(), 2u);
    // Byte 0x61 of the old row is 'a'. It comes first because it has no attempts, while the second
    // message keeps its one attempt from before the upgrade.
    EXPECT_EQ(q[0].data, (std::vector<std::uint8_t> { 'a' }));
    EXPECT_EQ(q[1].attempts, 1);
    // Collected before the upgrade: not queued again.
    ASSERT_TRUE(po->Enqueue({ { 1, { 9 }, { 'z' } } }));
    std::int64_t n = 0;
    ASSERT_TRUE(po->QueueLength(1, n));
    EXPECT_EQ(n, 2);
    // Empties the queue, so the id of the next message shows where numbering goes on.
    for (int i = 0; i < 2; ++i) {
        SQueuedMessage m;
        ClaimResult result {};
        ASSERT_TRUE(po->ClaimNext(1, 0, m, result));
        ASSERT_TRUE(po->Dequeue(m.id));
    }
    ASSERT_TRUE(po->Enqueue({ { 1, { 3 }, { 'c' } } }));
    ASSERT_TRUE(po->PeekQueue(1, 10, q));
    ASSERT_EQ(q.size(), 1u);
    // Ids 1 and 2 were used before the upgrade and are gone now. Numbering by the rows present
    // would start at 1 again; 3 shows that the old highest id was carried over.
    EXPECT_EQ(q[0].id, 3);
    po.reset();

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* v = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &v, nullptr);
    ASSERT_EQ(sqlite3_step(v), SQLITE_ROW);
    // Read through a plain connection after closing, so this is the version stored in the file and
    // not one held by the object.
    EXPECT_EQ(sqlite3_column_int(v, 0), kPostOfficeSchemaVersion);
    sqlite3_finalize(v);
    sqlite3_close(raw);
}

} // namespace
} // namespace tlv::mapi::postoffice
