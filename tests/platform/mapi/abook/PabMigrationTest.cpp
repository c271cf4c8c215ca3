// A personal address book of schema version 1, which numbered PR_ATTACH_NUM 0x3706, keeps its
// entries' further properties under the standard numbers once it is opened.
#include "platform/mapi/ScratchFolder.h"

#include "mapi/abook/PabDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tlv::mapi::abook {
namespace {

// Writes a book with the current code but with the old property tags, then sets its version back
// to 1 over a raw connection, so that Open takes it for an old book and migrates it. The book must
// be closed before each raw access, and the checks cover both the entries read back and the
// version stored in the file.
TEST(PabMigration, OldNumbersMoveToTheStandardOnesOnOpen)
{
    mapitest::ScratchFolder dir("abook-tests");
    std::string path = dir.path("old.db");
    std::int64_t one = 0, two = 0;
    {
        std::unique_ptr<CPabDatabase> db;
        ASSERT_EQ(CPabDatabase::Create(path, "Personal Address Book", db), PabStatus::Ok);
        SPabEntry e;
        e.container = db->rootContainer();
        e.strDisplayName = "Ann";
        e.strAddrType = "SMTP";
        e.strEmailAddress = "ann@home.example";
        // Only the upper half of a tag is the number; the type below it must survive, so
        // 0x3706001E becomes 0x0E21001E. The second property must pass through unchanged.
        e.props = { { 0x3706001E, std::string("x") }, { 0x3A06001E, std::string("Ann") } };
        ASSERT_EQ(db->createEntry(e), PabStatus::Ok);
        one = e.id;
        // Under both numbers: the value written by name (the old number) is kept.
        e.props = { { 0x0E210003, std::int64_t(9) }, { 0x37060003, std::int64_t(7) } };
        // The same struct is stored again with other properties and gets an id of its own.
        ASSERT_EQ(db->createEntry(e), PabStatus::Ok);
        two = e.id;
    }
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    std::unique_ptr<CPabDatabase> db;
    ASSERT_EQ(CPabDatabase::Open(path, db), PabStatus::Ok);
    SPabEntry e;
    ASSERT_EQ(db->getEntry(one, e), PabStatus::Ok);
    EXPECT_TRUE((e.props
        == std::vector<SPabProp> { { 0x0E21001E, std::string("x") }, { 0x3A06001E, std::string("Ann") } }));
    ASSERT_EQ(db->getEntry(two, e), PabStatus::Ok);
    // Both tags end as 0x0E210003, so one value has to give way: 7 replaces 9 and a single
    // property is left.
    EXPECT_TRUE((e.props == std::vector<SPabProp> { { 0x0E210003, std::int64_t(7) } }));
    db.reset();

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // Open must also store the new version, or the migration would run again at the next opening.
    EXPECT_EQ(sqlite3_column_int(st, 0), CPabDatabase::kSchemaVersion);
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

} // namespace
} // namespace tlv::mapi::abook
