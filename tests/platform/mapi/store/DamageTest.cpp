// A damaged store takes nothing in: damage anywhere in the file refuses the store at open with a
// message naming the file, damage met later refuses every write from then on, and the file is left
// byte for byte as it was found. A disk that fails while the store is opened is reported as the
// disk failure, never as damage.
#include "FaultVfs.h"
#include "MapiStoreFixture.h"
#include "mapi/store/detail/StoreDb.h"

#include <sqlite3.h>

#include <fstream>

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

constexpr std::uint32_t kSubject = 0x0037001E;
constexpr std::uint32_t kBody = 0x1000001E;

HRESULT OpenEntryIn(IMsgStore* store, const std::string& eid, LPUNKNOWN* out)
{
    ULONG type = 0;
    return store->OpenEntry(static_cast<ULONG>(eid.size()),
        reinterpret_cast<LPENTRYID>(const_cast<char*>(eid.data())), nullptr, MAPI_MODIFY, &type, out);
}

class DamageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = mapitest::MakeScratchFolder("mapi-store-tests");
        path = (dir / "store.tlvstore").string();
        StoreDb db;
        ASSERT_TRUE(db.Create(path, "Personal Folders").ok());
        Transaction tx(db.db());
        ASSERT_TRUE(db.CreateFolder(db.rootFolder(), "Inbox", 1, inbox).ok());
        // Enough rows that the property table spans many pages and its root is an inner page.
        for (int i = 0; i < 300; ++i) {
            ObjectId id = 0;
            ASSERT_TRUE(db.InsertMessage(inbox, 0, id).ok());
            ASSERT_TRUE(db.SaveMessage(id,
                              { { kSubject, DbValue::String("message " + std::to_string(i)) },
                                  { kBody, DbValue::String(std::string(900, 'b')) } },
                              ChangeKind::Created)
                            .ok());
        }
        ASSERT_TRUE(tx.Commit().ok());
    }

    // Overwrites the first page of the property table in the file with junk, as a failing disk would.
    void DamagePropertyPages()
    {
        std::int64_t page = 0, pageSize = 0;
        {
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(raw,
                          "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema "
                          "WHERE name = 'message_props'",
                          -1, &st, nullptr),
                SQLITE_OK);
            ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
            page = sqlite3_column_int64(st, 0);
            pageSize = sqlite3_column_int64(st, 1);
            sqlite3_finalize(st);
            sqlite3_close(raw);
        }
        ASSERT_GT(page, 1);
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp((page - 1) * pageSize);
        std::string junk(static_cast<size_t>(pageSize), '\xA5');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }

    std::filesystem::path dir;
    std::string path;
    ObjectId inbox = 0;
};

TEST_F(DamageTest, DamageAnywhereRefusesTheStoreAtOpenAndNamesTheFile)
{
    DamagePropertyPages();
    std::string before = FileBytes(path);
    {
        StoreDb db;
        DbStatus status = db.Open(path);
        EXPECT_EQ(status.error, DbError::Corrupt);
        EXPECT_NE(status.text.find(path), std::string::npos) << status.text;
        EXPECT_NE(status.text.find("damaged"), std::string::npos) << status.text;
    }
    Ref<IMsgStore> store;
    std::string error;
    EXPECT_EQ(HrOpenStoreFile(path, MDB_WRITE, store.put(), &error), MAPI_E_CORRUPT_STORE);
    EXPECT_FALSE(store);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(FileBytes(path), before);
}

// The quick check passed; then the disk damages pages under the open store. The first statement
// that meets them marks the connection, and every write after it is refused, inside a transaction
// or not, so a delivery can never be acknowledged into the store.
TEST_F(DamageTest, DamageMetLaterRefusesEveryLaterWrite)
{
    StoreDb db;
    ASSERT_TRUE(db.Open(path).ok());
    DamagePropertyPages();
    std::string damaged = FileBytes(path);
    // The pages the connection holds in memory would hide the damage; a busy program drops them too.
    sqlite3_db_release_memory(db.db().handle());

    std::vector<ObjectId> ids;
    ASSERT_TRUE(db.ListMessages(inbox, {}, ids).ok()) << "the message rows are not damaged";
    DbPropList props;
    DbStatus read = db.ReadMessageProps(ids.front(), { kBody }, props);
    ASSERT_EQ(read.error, DbError::Corrupt) << read.text;
    EXPECT_TRUE(db.db().damaged());

    struct Case {
        const char* name;
        std::function<DbStatus()> write;
    } cases[] = {
        { "a transaction", [&] { return Transaction(db.db()).Status(); } },
        { "a statement outside one",
            [&] {
                ObjectId id = 0;
                return db.InsertMessage(inbox, 0, id);
            } },
        { "a folder",
            [&] {
                ObjectId id = 0;
                return db.CreateFolder(db.rootFolder(), "New", 1, id);
            } },
        { "a pragma that writes", [&] { return db.db().Exec("PRAGMA user_version = 5"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DbStatus s = c.write();
        EXPECT_EQ(s.error, DbError::Corrupt) << s.text;
        EXPECT_NE(s.text.find(path), std::string::npos) << s.text;
    }
    // Reading goes on, for rescuing what is left.
    FolderRecord f;
    EXPECT_TRUE(db.GetFolder(inbox, f).ok());
    EXPECT_EQ(f.contentCount, 300);
    db.Close();
    EXPECT_EQ(FileBytes(path), damaged);
}

// Through the subsystem: a store that met damage refuses the save of a new message (what a
// collector does with each delivered one), so the collector keeps it in the post office.
TEST_F(DamageTest, SaveChangesFailsOnceTheStoreMetDamage)
{
    Ref<IMsgStore> store;
    ASSERT_EQ(HrOpenStoreFile(path, MDB_WRITE, store.put()), S_OK);
    Ref<IMAPIFolder> root;
    ULONG type = 0;
    ASSERT_EQ(
        store->OpenEntry(0, nullptr, nullptr, MAPI_MODIFY, &type, reinterpret_cast<LPUNKNOWN*>(root.put())),
        S_OK);
    Ref<IMAPITable> hierarchy;
    ASSERT_EQ(root->GetHierarchyTable(0, hierarchy.put()), S_OK);
    auto folders = AllRows(hierarchy.get(), { PR_ENTRYID, PR_DISPLAY_NAME });
    ASSERT_EQ(folders.size(), 1u);
    Ref<IMAPIFolder> folder;
    ASSERT_EQ(OpenEntryIn(store.get(), folders[0][0].s, reinterpret_cast<LPUNKNOWN*>(folder.put())), S_OK);
    DamagePropertyPages();
    // Another process's commit makes the store read its pages afresh.
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "UPDATE store_info SET created = created + 1", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(raw);
    }
    // Reading one message's body meets the damage.
    Ref<IMAPITable> contents;
    ASSERT_EQ(folder->GetContentsTable(0, contents.put()), S_OK);
    auto rows = AllRows(contents.get(), { PR_ENTRYID });
    ASSERT_FALSE(rows.empty());
    Ref<IMessage> first;
    EXPECT_EQ(OpenEntryIn(store.get(), rows[0][0].s, reinterpret_cast<LPUNKNOWN*>(first.put())),
        MAPI_E_CORRUPT_STORE)
        << "a message on damaged pages cannot be opened";

    Ref<IMessage> m;
    ASSERT_EQ(folder->CreateMessage(nullptr, 0, m.put()), S_OK);
    ASSERT_EQ(Set(m.get(), mapitest::Str(PR_SUBJECT, "delivered")), S_OK);
    EXPECT_EQ(m->SaveChanges(0), MAPI_E_CORRUPT_STORE);
}

// A large store is checked in the background: it opens and reads at once, and its first write waits
// for the check, so a damaged one still takes nothing in. (Every store here counts as large.)
TEST_F(DamageTest, LargeStoreIsCheckedBeforeItsFirstWrite)
{
    struct Case {
        const char* name;
        bool damage;
        DbError firstWrite;
    } cases[] = { { "healthy", false, DbError::None }, { "damaged", true, DbError::Corrupt } };
    std::string healthy = FileBytes(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, healthy);
        if (c.damage)
            DamagePropertyPages();
        std::string before = FileBytes(path);
        StoreDb db;
        DbStatus opened = db.Open(path, {}, 0);
        ASSERT_TRUE(opened.ok()) << opened.text;
        FolderRecord f;
        EXPECT_TRUE(db.GetFolder(inbox, f).ok());
        EXPECT_EQ(f.contentCount, 300);
        DbStatus write;
        {
            Transaction tx(db.db());
            write = tx.Status();
            ObjectId id = 0;
            if (write)
                write = db.CreateFolder(db.rootFolder(), "New", 1, id);
            if (write)
                write = tx.Commit();
        }
        EXPECT_EQ(write.error, c.firstWrite) << write.text;
        if (c.damage) {
            EXPECT_NE(write.text.find(path), std::string::npos) << write.text;
            ObjectId id = 0;
            EXPECT_EQ(db.InsertMessage(inbox, 0, id).error, DbError::Corrupt) << "and every later one";
            db.Close();
            EXPECT_EQ(FileBytes(path), before);
        }
    }
}

// A store too large to wait for is written while its check runs: writes made before the check
// answers go through, and from its answer on a damaged one refuses every write, a batch's commit
// included, with the message naming the file. The check's reads are held until the writes are made.
TEST_F(DamageTest, LargeStoreIsWrittenWhileCheckedAndRefusesWritesFromTheVerdictOn)
{
    const char* vfs = FaultVfsName();
    ASSERT_NE(vfs, nullptr);
    struct Case {
        const char* name;
        bool damage;
    } cases[] = { { "healthy", false }, { "damaged", true } };
    std::string healthy = FileBytes(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, healthy);
        if (c.damage)
            DamagePropertyPages();
        HoldReadOnlyReads();
        struct Release {
            ~Release() { ReleaseReadOnlyReads(); }
        } release;
        StoreDb db;
        DbStatus opened = db.Open(path, vfs, 0, 0);
        ASSERT_TRUE(opened.ok()) << opened.text;
        ASSERT_TRUE(db.db().checkPending());
        {
            Transaction tx(db.db());
            ObjectId id = 0;
            ASSERT_TRUE(tx.Status().ok()) << tx.Status().text;
            ASSERT_TRUE(db.CreateFolder(db.rootFolder(), "New", 1, id).ok());
            ASSERT_TRUE(tx.Commit().ok()) << "the first write does not wait for the check";
        }
        ASSERT_TRUE(db.BeginBatch().ok());
        ObjectId id = 0;
        ASSERT_TRUE(db.InsertMessage(inbox, 0, id).ok());
        ReleaseReadOnlyReads();
        DbStatus verdict = db.db().AwaitCheck();
        DbStatus commit = db.EndBatch(true);
        FolderRecord f;
        ASSERT_TRUE(db.GetFolder(inbox, f).ok()) << "reads go on";
        DbStatus later = db.InsertMessage(inbox, 0, id);
        if (c.damage) {
            EXPECT_EQ(verdict.error, DbError::Corrupt) << verdict.text;
            for (const DbStatus* s : { &commit, &later }) {
                EXPECT_EQ(s->error, DbError::Corrupt) << s->text;
                EXPECT_NE(s->text.find(path), std::string::npos) << s->text;
            }
            EXPECT_EQ(f.contentCount, 300) << "the batch is rolled back";
        } else {
            EXPECT_TRUE(verdict.ok()) << verdict.text;
            EXPECT_TRUE(commit.ok()) << commit.text;
            EXPECT_TRUE(later.ok()) << later.text;
            EXPECT_EQ(f.contentCount, 301);
        }
    }
}

// Every read the open makes may fail: each failure is reported as the disk error it is (the file's
// kind, its schema version, the check), never as a damaged or foreign file, and nothing is written.
TEST_F(DamageTest, ReadFailuresWhileOpeningAreReportedAsReadFailures)
{
    const char* vfs = FaultVfsName();
    ASSERT_NE(vfs, nullptr);
    std::string before = FileBytes(path);
    bool opened = false;
    for (long after = 0; after < 400 && !opened; ++after) {
        SCOPED_TRACE(after);
        ArmFault(after, Fault::ReadError);
        StoreDb db;
        DbStatus status = db.Open(path, vfs);
        DisarmFault();
        opened = status.ok();
        if (opened)
            break;
        EXPECT_EQ(status.error, DbError::Io) << status.text;
        EXPECT_EQ(status.text.find("damaged"), std::string::npos) << status.text;
        EXPECT_EQ(status.text.find("not a message store"), std::string::npos) << status.text;
        EXPECT_NE(status.text.find(path), std::string::npos) << status.text;
        db.Close();
        EXPECT_EQ(FileBytes(path), before);
    }
    EXPECT_TRUE(opened) << "the open needs a bounded number of reads";
}

} // namespace
