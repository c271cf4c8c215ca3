// A store of schema version 1, which numbered PR_ATTACH_NUM 0x3706, is brought to the standard
// numbering when it is opened: every table that keeps tags, in one step.
#include "mapi/store/detail/StoreDb.h"

#include "StoreTestSupport.h"

#include <sqlite3.h>

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// A property tag holds the identifier in its upper 16 bits and the value type in the lower 16. The
// migration replaces the identifier and keeps the type: 0x37060003 becomes 0x0E210003, and
// 0x3706001E becomes 0x0E21001E.
constexpr std::uint32_t kOldNum = 0x37060003; // PR_ATTACH_NUM before the correction
constexpr std::uint32_t kOldNumText = 0x3706001E; // the same identifier with another type
constexpr std::uint32_t kNum = 0x0E210003; // PR_ATTACH_NUM
constexpr std::uint32_t kSubject = 0x0037001E;

// Writes a list as text that can be compared or searched: tags as eight hex digits, separated by
// spaces, with "=value" after integers only. An integer 4 under kNum followed by a subject gives
// "0E210003=4 0037001E".
std::string Tags(const DbPropList& props)
{
    std::string s;
    for (const DbProp& p : props) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%08X", s.empty() ? "" : " ", p.tag);
        s += buf;
        if (p.value.kind == DbValue::Kind::Int) {
            s += '=';
            s += std::to_string(p.value.i);
        }
    }
    return s;
}

// Reads the version over a connection of its own, so the answer comes from the file and not from
// what StoreDb believes. Without a row the result is -1.
int Version(const std::string& path)
{
    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &st, nullptr);
    int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return v;
}

// The store is written with today's code but with old tags, stamped as version 1, then opened
// again. The store, folder, message, recipient and attachment properties are each checked after
// that open.
TEST(StoreTagMigration, OldNumbersMoveToTheStandardOnesOnOpen)
{
    auto dir = mapitest::MakeScratchFolder("mapi-store-tests");
    std::string path = (dir / "old.tlvstore").string();
    // The identifiers outlive the block that writes the rows, because the checks after the
    // migration look the same objects up by them.
    ObjectId folder = 0, message = 0, both = 0;
    {
        // The rows a store of the old numbering holds, written by number.
        StoreDb db;
        ASSERT_TRUE(db.Create(path, "Personal Folders").ok());
        Transaction tx(db.db());
        ASSERT_TRUE(db.WriteStoreProp({ kOldNum, DbValue::Integer(1) }).ok());
        ASSERT_TRUE(db.CreateFolder(db.rootFolder(), "Inbox", 1, folder).ok());
        // A string under the old identifier: a migration that looked for the full tag 0x37060003
        // would miss it.
        ASSERT_TRUE(db.WriteFolderProp(folder, { kOldNumText, DbValue::String("x") }).ok());
        ASSERT_TRUE(db.InsertMessage(folder, 0, message).ok());
        ASSERT_TRUE(
            db.SaveMessage(message, { { kSubject, DbValue::String("s") }, { kOldNum, DbValue::Integer(2) } },
                  ChangeKind::Created)
                .ok());
        // A value under the new number beside one under the old: the old one, written by name, stays.
        ASSERT_TRUE(db.InsertMessage(folder, 0, both).ok());
        // Both values end up under 0E210003, where one can remain. The checks below want the 3
        // from the old number and no trace of the 8.
        ASSERT_TRUE(db.SaveMessage(both, { { kNum, DbValue::Integer(8) }, { kOldNum, DbValue::Integer(3) } },
                          ChangeKind::Created)
                        .ok());
        // The second recipient has no old tag and must come through the migration unchanged.
        ASSERT_TRUE(db.ReplaceRecipients(message,
                          { { { kOldNum, DbValue::Integer(4) }, { kSubject, DbValue::String("r") } },
                              { { kSubject, DbValue::String("untouched") } } })
                        .ok());
        AttachmentRecord att;
        att.num = 0;
        // Attachment 0 carries the old number and attachment 1 the new one. Both also carry a
        // subject, which shows that the migration drops just the number and not the attachment's
        // other properties.
        att.props = { { kOldNum, DbValue::Integer(5) }, { kSubject, DbValue::String("a") } };
        ASSERT_TRUE(db.WriteAttachment(message, att).ok());
        att.num = 1;
        att.props = { { kNum, DbValue::Integer(6) }, { kSubject, DbValue::String("b") } };
        ASSERT_TRUE(db.WriteAttachment(message, att).ok());
        ASSERT_TRUE(tx.Commit().ok());
    }
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        // Stamping the file with 1 makes the next Open take it for an old store. This is done
        // after the block above has ended and its StoreDb is gone.
        ASSERT_EQ(sqlite3_exec(raw, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }

    StoreDb db;
    ASSERT_TRUE(db.Open(path).ok());
    EXPECT_EQ(Version(path), kSchemaVersion);
    DbPropList props;
    ASSERT_TRUE(db.LoadStoreProps(props).ok());
    // The store's list is searched rather than compared whole, since it may hold properties
    // besides the one written here.
    EXPECT_NE(Tags(props).find("0E210003=1"), std::string::npos) << Tags(props);
    EXPECT_EQ(Tags(props).find("3706"), std::string::npos) << Tags(props);
    ASSERT_TRUE(db.LoadFolderProps(folder, props).ok());
    EXPECT_EQ(Tags(props), "0E21001E");
    MessageRecord m;
    ASSERT_TRUE(db.GetMessage(message, m).ok());
    EXPECT_NE(Tags(m.props).find("0E210003=2"), std::string::npos) << Tags(m.props);
    EXPECT_EQ(Tags(m.props).find("3706"), std::string::npos) << Tags(m.props);
    ASSERT_TRUE(db.GetMessage(both, m).ok());
    EXPECT_NE(Tags(m.props).find("0E210003=3"), std::string::npos) << Tags(m.props);
    EXPECT_EQ(Tags(m.props).find("=8"), std::string::npos) << Tags(m.props);
    std::vector<DbPropList> rows;
    ASSERT_TRUE(db.LoadRecipients(message, rows).ok());
    ASSERT_EQ(rows.size(), 2u);
    // The exact text also fixes the order: the renumbered tag keeps its place before the subject,
    // as it was written.
    EXPECT_EQ(Tags(rows[0]), "0E210003=4 0037001E");
    EXPECT_EQ(Tags(rows[1]), "0037001E");
    // The store computes an attachment's number: values kept under either number are gone.
    std::vector<AttachmentRecord> atts;
    ASSERT_TRUE(db.LoadAttachments(message, atts).ok());
    ASSERT_EQ(atts.size(), 2u);
    EXPECT_EQ(Tags(atts[0].props), "0037001E");
    EXPECT_EQ(Tags(atts[1].props), "0037001E");
    db.Close();

    // A migrated store opens as it is.
    ASSERT_TRUE(db.Open(path).ok());
    // This time the file already has the current version, and the value moved by the first open
    // must still be 2.
    ASSERT_TRUE(db.GetMessage(message, m).ok());
    EXPECT_NE(Tags(m.props).find("0E210003=2"), std::string::npos) << Tags(m.props);
}

} // namespace
