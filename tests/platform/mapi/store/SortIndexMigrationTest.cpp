// A store of schema version 2, with its plain-column sort indexes, gets the sort indexes of the
// contents tables when it is opened, in one step, keeping every message; a store of a newer
// version is refused and left as it was.
#include "mapi/store/detail/StoreDb.h"

#include "StoreTestSupport.h"

#include <sqlite3.h>

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// The names of the file's indexes on the message table, and its schema version, read directly.
struct FileFacts {
    // Each name is followed by one space, the last one too, so the expected lists below also end
    // in a space.
    std::string indexes;
    // Stays -1 when the version can't be read, a value that no case expects.
    int version = -1;
};

// Reads through a plain SQLite connection, because StoreDb::Open would upgrade the file and so
// change what is being measured.
FileFacts Facts(const std::string& path)
{
    FileFacts f;
    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    sqlite3_stmt* st = nullptr;
    // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY constraints have a NULL sql
    // column and are left out. The ordering makes the joined string comparable with a fixed list.
    sqlite3_prepare_v2(raw,
        "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'messages' AND sql IS NOT NULL "
        "ORDER BY name",
        -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        f.indexes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + " ";
    sqlite3_finalize(st);
    sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &st, nullptr);
    f.version = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return f;
}

// Makes path look as a build of that version wrote it: the earlier indexes in place of the sort
// indexes, and the version number.
void MakeVersion(const std::string& path, int version)
{
    // A failed ASSERT in this helper leaves only the helper, not the test that called it; the
    // caller checks the index list afterwards for that reason too.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // The index swap and the version number go into one transaction, so no file is left with the
    // indexes of one version and the number of another.
    std::string sql = "BEGIN;";
    // DROP INDEX without IF EXISTS fails on an unknown name, so this list must match the sort
    // indexes that Create makes. The file has to come fresh from StoreDb::Create.
    for (const char* name : { "delivery", "submit", "subject", "sender", "size", "flags", "importance",
             "priority", "sensitivity", "hasattach", "class" })
        sql += std::string("DROP INDEX messages_sort_") + name + ";";
    // messages_by_folder is neither dropped nor created here: it belongs to both layouts and
    // appears in both lists below.
    sql += "CREATE INDEX messages_by_delivery ON messages(folder_id, delivery_time);"
           "CREATE INDEX messages_by_delivery_desc ON messages(folder_id, delivery_time DESC);"
           "CREATE INDEX messages_by_subject ON messages(folder_id, subject COLLATE NOCASE, subject);"
           "CREATE INDEX messages_by_sender ON messages(folder_id, sender_name COLLATE NOCASE, sender_name);"
           "CREATE INDEX messages_by_size ON messages(folder_id, size);"
           "CREATE INDEX messages_by_modified ON messages(folder_id, modified);"
           "PRAGMA user_version = "
        + std::to_string(version) + "; COMMIT;";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

// The names stand in the order of the query in Facts, so a new index must be put in at its sorted
// place.
constexpr const char* kOldIndexes = "messages_by_delivery messages_by_delivery_desc messages_by_folder "
                                    "messages_by_modified messages_by_sender messages_by_size "
                                    "messages_by_subject ";
// Twelve names: the folder index that is kept and the eleven sort indexes that MakeVersion drops.
constexpr const char* kNewIndexes = "messages_by_folder messages_sort_class messages_sort_delivery "
                                    "messages_sort_flags messages_sort_hasattach messages_sort_importance "
                                    "messages_sort_priority messages_sort_sender "
                                    "messages_sort_sensitivity messages_sort_size messages_sort_subject "
                                    "messages_sort_submit ";

TEST(StoreSortIndexMigration, OlderFilesGainTheSortIndexesNewerOnesAreRefused)
{
    struct Case {
        const char* name;
        int version;
        bool opens;
        // Read only for a refused file; the upgraded cases leave it null and are compared with
        // kNewIndexes.
        const char* indexesAfter;
    } cases[] = {
        { "version 2 is upgraded", 2, true, nullptr },
        { "version 1 is upgraded through 2", 1, true, nullptr },
        { "a newer version is refused as it is", kSchemaVersion + 1, false, kOldIndexes },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = mapitest::MakeScratchFolder("mapi-store-tests");
        std::string path = (dir / "old.tlvstore").string();
        ObjectId folder = 0;
        {
            // This StoreDb lives only in the inner block, so it is gone before MakeVersion alters
            // the file through its own connection.
            StoreDb db;
            ASSERT_TRUE(db.Create(path, "Personal Folders").ok());
            Transaction tx(db.db());
            ASSERT_TRUE(db.CreateFolder(db.rootFolder(), "Inbox", 1, folder).ok());
            // The subjects run from s0 to s6 and repeat: with 50 messages s0 occurs eight times
            // and the others seven times, so the subject index has to hold many equal keys.
            for (int n = 0; n < 50; ++n) {
                ObjectId id = 0;
                ASSERT_TRUE(db.InsertMessage(folder, 0, id).ok());
                ASSERT_TRUE(
                    db.SaveMessage(id, { { 0x0037001E, DbValue::String("s" + std::to_string(n % 7)) } },
                          ChangeKind::Created)
                        .ok());
            }
            ASSERT_TRUE(tx.Commit().ok());
        }
        MakeVersion(path, c.version);
        // Proves that the file really has the old layout before the open; otherwise an upgrade
        // that did nothing could pass.
        ASSERT_EQ(Facts(path).indexes, kOldIndexes);

        StoreDb db;
        DbStatus opened = db.Open(path);
        EXPECT_EQ(opened.ok(), c.opens) << opened.text;
        // Closed after a refusal as well, so that Facts reads the file with no store connection on
        // it.
        db.Close();
        FileFacts after = Facts(path);
        if (!c.opens) {
            EXPECT_EQ(after.version, c.version);
            EXPECT_EQ(after.indexes, c.indexesAfter);
            continue;
        }
        EXPECT_EQ(after.version, kSchemaVersion);
        EXPECT_EQ(after.indexes, kNewIndexes);
        // The second open meets a file that is already at the current version and must accept it
        // as it stands.
        ASSERT_TRUE(db.Open(path).ok());
        std::int64_t count = 0, unread = 0;
        ASSERT_TRUE(db.CountMessages(folder, count, unread).ok());
        EXPECT_EQ(count, 50);
        std::vector<ObjectId> ids;
        // Sorting by subject has to return all 50 rows from the upgraded file; their order is not
        // checked here.
        ASSERT_TRUE(db.ListMessages(folder, { { 0x0037001E, false } }, ids).ok());
        EXPECT_EQ(ids.size(), 50u);
    }
}

} // namespace
