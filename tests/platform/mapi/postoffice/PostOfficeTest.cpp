// Tests of the post office database: creation and checked opening (missing, locked, newer,
// corrupt and foreign files are refused and left unchanged), mailbox administration and the
// per-mailbox queues.
#include "mapi/postoffice/PostOffice.h"

#include "mapi/postoffice/PostOfficeMailboxSource.h"
#include "platform/mapi/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace tlv::postoffice {
namespace {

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
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(PostOffice, CreateThenOpenKeepsIdentity)
{
    mapitest::ScratchFolder dir { "postoffice-tests" };
    std::string folder = dir.path("nested/po");
    std::unique_ptr<CPostOffice> po;
    ASSERT_TRUE(CPostOffice::Create(folder, "Head Office", "example.org", po));
    PoUid uid = po->Uid();
    EXPECT_NE(uid, PoUid {});
    po.reset();

    std::unique_ptr<CPostOffice> again;
    PoStatus st = CPostOffice::Open(folder, again);
    ASSERT_TRUE(st) << st.text;
    EXPECT_EQ(again->Name(), "Head Office");
    EXPECT_EQ(again->Domain(), "example.org");
    EXPECT_EQ(again->Uid(), uid);

    std::unique_ptr<CPostOffice> second;
    EXPECT_EQ(CPostOffice::Create(folder, "Other", "example.org", second).error, PoError::Exists);
    ASSERT_TRUE(CPostOffice::OpenOrCreate(folder, "Other", "other.org", second));
    EXPECT_EQ(second->Uid(), uid);

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(CPostOffice::DatabasePath(folder).c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "wal");
    sqlite3_finalize(q);
    sqlite3_close(raw);
}

TEST(PostOffice, RefusesBadNamesAtCreation)
{
    mapitest::ScratchFolder dir { "postoffice-tests" };
    std::unique_ptr<CPostOffice> po;
    EXPECT_EQ(CPostOffice::Create(dir.path("a"), "", "example.org", po).error, PoError::InvalidName);
    EXPECT_EQ(CPostOffice::Create(dir.path("b"), "PO", "exa mple.org", po).error, PoError::InvalidName);
    EXPECT_EQ(CPostOffice::Create(dir.path("c"), "PO", "-x.org", po).error, PoError::InvalidName);
    EXPECT_FALSE(std::filesystem::exists(dir.path("a")));
}

// Each broken post office is refused with its own error and its bytes stay as they were.
TEST(PostOffice, OpenRefusesBrokenPostOfficesWithoutChangingThem)
{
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
                RawExec(p, "PRAGMA journal_mode=DELETE");
                std::string bytes = ReadFile(p);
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
        std::string folder = dir.path(std::string("po-") + std::to_string(&c - cases));
        {
            std::unique_ptr<CPostOffice> po;
            ASSERT_TRUE(CPostOffice::Create(folder, "PO", "example.org", po));
            ASSERT_TRUE(po->AddMailbox("ann", "Ann"));
        }
        std::string path = CPostOffice::DatabasePath(folder);
        c.spoil(path);
        std::string before = ReadFile(path);
        std::unique_ptr<CPostOffice> po;
        PoStatus st = CPostOffice::Open(folder, po);
        EXPECT_EQ(st.error, c.expected) << PoErrorName(st.error) << ": " << st.text;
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
    EXPECT_NE(st.text.find(dir.path("nothing")), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path("nothing")));

    std::string folder = dir.path("po");
    ASSERT_TRUE(CPostOffice::Create(folder, "PO", "example.org", po));
    po.reset();
    // Another process holding the database exclusively.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(CPostOffice::DatabasePath(folder).c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE mailbox SET enabled=1;",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    st = CPostOffice::Open(folder, po, SOpenOptions { 50 });
    EXPECT_EQ(st.error, PoError::Locked) << st.text;
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_TRUE(CPostOffice::Open(folder, po));
}

class Mailboxes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CPostOffice::Create(dir.path("po"), "PO", "example.org", po)); }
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
        EXPECT_EQ(IsValidMailboxName(c.name), c.valid) << c.name;
        EXPECT_EQ(po->AddMailbox(c.name, "Someone").ok(), c.valid) << c.name;
    }
    EXPECT_EQ(po->AddMailbox("carl", "").error, PoError::InvalidName);
    EXPECT_EQ(po->AddMailbox("carl", "Line\nbreak").error, PoError::InvalidName);
}

TEST_F(Mailboxes, QueueIsPerMailboxOrderedAndIdempotent)
{
    SMailboxInfo ann, bob;
    ASSERT_TRUE(po->AddMailbox("ann", "Ann", &ann));
    ASSERT_TRUE(po->AddMailbox("bob", "Bob", &bob));
    std::vector<std::uint8_t> id1 { 1 }, id2 { 2 };
    ASSERT_TRUE(po->Enqueue({ { ann.id, id1, { 'a', '1' } }, { bob.id, id1, { 'b', '1' } } }));
    ASSERT_TRUE(po->Enqueue({ { ann.id, id2, { 'a', '2' } } }));
    // The same submission again (after a crash before the sender learnt it was queued).
    ASSERT_TRUE(po->Enqueue({ { ann.id, id1, { 'a', '1' } } }));

    std::vector<SQueuedMessage> q;
    ASSERT_TRUE(po->PeekQueue(ann.id, 10, q));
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
    ASSERT_TRUE(po->ReleaseClaim(claimed.id));
    ASSERT_TRUE(po->PeekQueue(ann.id, 10, q));
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].data, (std::vector<std::uint8_t> { 'a', '2' }));
    EXPECT_EQ(q[1].attempts, 1);
    ASSERT_TRUE(po->ClaimNext(ann.id, 0, claimed, result));
    ASSERT_TRUE(po->ClaimNext(ann.id, 0, claimed, result));
    EXPECT_EQ(claimed.data, (std::vector<std::uint8_t> { 'a', '1' }));
    EXPECT_EQ(claimed.attempts, 1);
    ASSERT_TRUE(po->Dequeue(claimed.id));
    ASSERT_TRUE(po->Dequeue(claimed.id));

    std::int64_t n = 0;
    ASSERT_TRUE(po->QueueLength(ann.id, n));
    EXPECT_EQ(n, 1);
    // Collected once, a repeated submission is not queued again.
    ASSERT_TRUE(po->Enqueue({ { ann.id, id1, { 'a', '1' } } }));
    ASSERT_TRUE(po->QueueLength(ann.id, n));
    EXPECT_EQ(n, 1);
    ASSERT_TRUE(po->QueueLength(bob.id, n));
    EXPECT_EQ(n, 1);
}

TEST_F(Mailboxes, SecondConnectionSeesChangesAtOnce)
{
    std::unique_ptr<CPostOffice> other;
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
    EXPECT_EQ(list.size(), 3u);
}

} // namespace
} // namespace tlv::postoffice
