// Tests of the store file itself: validation on open, folder and message rows with their counts,
// contents order from the columns and the property table, chunked data and the change log.
#include "mapi/store/detail/StoreDb.h"

#include "StoreTestSupport.h"

#include <sqlite3.h>

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// In these tests the tags ending in 001E go with String values, and those ending in 0003 or 0040
// with Integer values.
constexpr std::uint32_t kSubject = 0x0037001E;
constexpr std::uint32_t kDelivery = 0x0E060040;
constexpr std::uint32_t kFlags = 0x0E070003;
constexpr std::uint32_t kBody = 0x1000001E;
constexpr std::uint32_t kRecipType = 0x0C150003;
constexpr std::uint32_t kDisplayName = 0x3001001E;
constexpr std::uint32_t kDisplayTo = 0x0E04001E;
constexpr std::uint32_t kDisplayCc = 0x0E03001E;

using Counts = std::array<std::int64_t, 2>; // messages, unread

// Each test starts with a newly created, open store. The helpers commit their own transaction, so
// what they add is in the file when they return; tests that call StoreDb's writing methods
// directly open a Transaction themselves.
class StoreDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = mapitest::MakeScratchFolder("mapi-store-tests");
        path = (dir / "store.tlvstore").string();
        ASSERT_TRUE(db.Create(path, "Personal Folders").ok());
    }

    // Makes the row and then saves its properties within one transaction. The read state is passed
    // twice, to InsertMessage and as the flags property, and the two must agree. EXPECT is used
    // because ASSERT can't stand in a function that returns a value.
    ObjectId AddMessage(
        ObjectId folder, const std::string& subject, std::int64_t delivery, bool read, std::string body = {})
    {
        Transaction tx(db.db());
        ObjectId id = 0;
        EXPECT_TRUE(db.InsertMessage(folder, read ? 1 : 0, id).ok());
        DbPropList props { { kFlags, DbValue::Integer(read ? 1 : 0) }, { kSubject, DbValue::String(subject) },
            { kDelivery, DbValue::Integer(delivery) } };
        // An empty body adds no property at all rather than an empty one; the ordering test needs
        // such a message for its "absent first" case.
        if (!body.empty())
            props.push_back({ kBody, DbValue::String(body) });
        EXPECT_TRUE(db.SaveMessage(id, props, ChangeKind::Created).ok());
        EXPECT_TRUE(tx.Commit().ok());
        return id;
    }

    // Failure is reported but doesn't stop the test, so this suits only names that must be
    // accepted; a test of a refused name calls CreateFolder directly.
    ObjectId AddFolder(ObjectId parent, const std::string& name)
    {
        Transaction tx(db.db());
        ObjectId id = 0;
        EXPECT_TRUE(db.CreateFolder(parent, name, 1, id).ok());
        EXPECT_TRUE(tx.Commit().ok());
        return id;
    }

    // Tests that need further files put them here, beside the store.
    std::filesystem::path dir;
    std::string path;
    StoreDb db;
};

TEST_F(StoreDbTest, FreshStoreHasOnlyTheRootAndItsName)
{
    FolderRecord root;
    ASSERT_TRUE(db.GetFolder(db.rootFolder(), root).ok());
    // The root has no parent, which is stored as 0.
    EXPECT_EQ(root.parent, 0);
    EXPECT_EQ(root.subfolderCount, 0);
    std::vector<ObjectId> kids;
    ASSERT_TRUE(db.ListSubfolders(db.rootFolder(), kids).ok());
    EXPECT_TRUE(kids.empty());
    DbPropList props;
    ASSERT_TRUE(db.LoadStoreProps(props).ok());
    // The name given to Create is kept as a display name property, and nothing else may be there
    // yet.
    ASSERT_EQ(props.size(), 1u);
    EXPECT_EQ(props[0], (DbProp { kDisplayName, DbValue::String("Personal Folders") }));
}

TEST_F(StoreDbTest, ReopenKeepsIdentityFoldersAndMessages)
{
    StoreUid uid = db.uid();
    ObjectId inbox = AddFolder(db.rootFolder(), "Inbox");
    // The length 13 is given because the text holds a nul: 4 bytes of "body", the nul, and 8 bytes
    // of "with nul". Without the length the string would end after "body".
    ObjectId msg = AddMessage(inbox, "Hello", 5, false, std::string("body\0with nul", 13));
    db.Close();

    // A second object is used so that nothing remembered by the first can answer for the file.
    StoreDb again;
    ASSERT_TRUE(again.Open(path).ok());
    EXPECT_EQ(again.uid(), uid);
    MessageRecord rec;
    ASSERT_TRUE(again.GetMessage(msg, rec).ok());
    EXPECT_EQ(rec.folder, inbox);
    const DbProp* body = FindProp(rec.props, kBody);
    ASSERT_NE(body, nullptr);
    // Compares all 13 bytes, so a path that treats the value as a C string on the way in or out
    // fails here.
    EXPECT_EQ(body->value.bytes, std::string("body\0with nul", 13));
    EXPECT_EQ(FindProp(rec.props, kSubject)->value.bytes, "Hello");
}

// A refused file is reported with its kind and left byte for byte as it was.
TEST_F(StoreDbTest, RefusedFilesGiveTheirErrorAndStayUnchanged)
{
    // The store is closed before its file is read and copied, so that no open connection still
    // holds part of its content.
    db.Close();
    std::string storeBytes = FileBytes(path);

    auto newer = dir / "newer.tlvstore";
    std::filesystem::copy_file(path, newer);
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(newer.c_str(), &raw), SQLITE_OK);
        // Only the version number differs from a good store, so the refusal can rest on nothing
        // else.
        sqlite3_exec(raw, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    auto otherDb = dir / "other.sqlite";
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(otherDb.c_str(), &raw), SQLITE_OK);
        // A sound SQLite database with a table of its own: being readable by SQLite is not enough
        // to be accepted as a store.
        sqlite3_exec(raw, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    auto text = dir / "notes.txt";
    WriteFile(text, "This is a text file, not a database, with enough bytes to pass for a header maybe.");
    auto empty = dir / "empty.tlvstore";
    // SQLite takes a file of zero bytes for a new, empty database, so the refusal has to come from
    // the store's own check.
    WriteFile(empty, "");
    auto corrupt = dir / "corrupt.tlvstore";
    std::string broken = storeBytes;
    // Keep the header (so it still looks like one of ours), destroy the schema page.
    for (size_t i = 100; i < std::min<size_t>(broken.size(), 4096); ++i)
        broken[i] = static_cast<char>(0xA5);
    // Bytes 100 to 4095 are overwritten, or fewer if the file is shorter. The first 100 bytes are
    // the SQLite file header, which is why this case expects Corrupt and not NotAStore.
    WriteFile(corrupt, broken);

    struct Case {
        const char* name;
        std::filesystem::path file;
        DbError expected;
        const char* says; // what the message must tell, besides naming the file
    } cases[] = {
        { "missing", dir / "missing.tlvstore", DbError::NotFound, "does not exist" },
        { "newer schema", newer, DbError::Newer, "newer" },
        { "another database", otherDb, DbError::NotAStore, "not a message store" },
        { "text file", text, DbError::NotAStore, "not a message store" },
        { "empty file", empty, DbError::NotAStore, "not a message store" },
        { "damaged schema", corrupt, DbError::Corrupt, "damaged" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Remembered for the missing file: SQLite creates a file by default when it opens a path,
        // and a refused open must not leave one behind.
        bool existed = std::filesystem::exists(c.file);
        std::string before = existed ? FileBytes(c.file) : std::string();
        StoreDb s;
        DbStatus status = s.Open(c.file.string());
        EXPECT_EQ(status.error, c.expected) << status.text;
        // The text has to name the file as well as the reason, since both are needed to tell a
        // user what was refused.
        EXPECT_NE(status.text.find(c.file.string()), std::string::npos) << status.text;
        EXPECT_NE(status.text.find(c.says), std::string::npos) << status.text;
        s.Close();
        EXPECT_EQ(std::filesystem::exists(c.file), existed);
        if (existed) {
            EXPECT_EQ(FileBytes(c.file), before);
        }
        // A write-ahead log left beside the file would show that the refused open had left traces,
        // even with the file itself unchanged.
        EXPECT_FALSE(std::filesystem::exists(c.file.string() + "-wal"));
    }
}

TEST_F(StoreDbTest, ReceiveFolderTakesTheLongestRegisteredPrefix)
{
    ObjectId inbox = AddFolder(db.rootFolder(), "Inbox");
    ObjectId notes = AddFolder(db.rootFolder(), "Notes");
    ObjectId reports = AddFolder(db.rootFolder(), "Reports");
    {
        Transaction tx(db.db());
        // The empty class is a prefix of every class, so this entry catches whatever no other
        // entry matches.
        ASSERT_TRUE(db.SetReceiveFolder("", db.rootFolder()).ok());
        ASSERT_TRUE(db.SetReceiveFolder("IPM", inbox).ok());
        ASSERT_TRUE(db.SetReceiveFolder("IPM.Note", notes).ok());
        ASSERT_TRUE(db.SetReceiveFolder("REPORT.IPM", reports).ok());
        ASSERT_TRUE(tx.Commit().ok());
    }
    struct Case {
        const char* asked;
        ObjectId folder;
        // The class of the entry that matched, spelled as it was registered: asking for "ipm.note"
        // gives "IPM.Note". For "IPM.Note.Secure" there is no entry, so the answer is the one for
        // "IPM.Note".
        const char* explicitClass;
    } cases[] = {
        { "IPM", inbox, "IPM" },
        { "IPM.Note", notes, "IPM.Note" },
        { "IPM.Note.Secure", notes, "IPM.Note" },
        { "ipm.note", notes, "IPM.Note" },
        { "IPM.Notes", inbox, "IPM" }, // a prefix counts only at a dot
        { "IPMX", db.rootFolder(), "" },
        { "REPORT.IPM.Note.NDR", reports, "REPORT.IPM" },
        { "", db.rootFolder(), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        ObjectId folder = 0;
        std::string cls;
        ASSERT_TRUE(db.GetReceiveFolder(c.asked, folder, cls).ok());
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(cls, c.explicitClass);
    }
    Transaction tx(db.db());
    // Folder 0 removes the registration. Without the catch-all, "IPMX" matches nothing, because
    // "IPM" is not followed by a dot there, and the lookup reports NotFound.
    ASSERT_TRUE(db.SetReceiveFolder("", 0).ok());
    ASSERT_TRUE(tx.Commit().ok());
    ObjectId folder = 0;
    std::string cls;
    EXPECT_EQ(db.GetReceiveFolder("IPMX", folder, cls).error, DbError::NotFound);
}

TEST_F(StoreDbTest, FolderNamesCollideCaseInsensitivelyAmongSiblingsOnly)
{
    ObjectId a = AddFolder(db.rootFolder(), "Projects");
    // The same name one level down is allowed; the helper would report a failure otherwise.
    AddFolder(a, "Projects");
    Transaction tx(db.db());
    ObjectId id = 0;
    // Differs from the existing sibling only in case, and is refused with Constraint and not with
    // a general error.
    EXPECT_EQ(db.CreateFolder(db.rootFolder(), "PROJECTS", 1, id).error, DbError::Constraint);
    ObjectId found = 0;
    // The lookup ignores case just as the collision check does, so the two agree on which names
    // are the same.
    ASSERT_TRUE(db.FindFolder(db.rootFolder(), "projects", found).ok());
    EXPECT_EQ(found, a);
}

TEST_F(StoreDbTest, CountsFollowInsertReadMoveAndDelete)
{
    ObjectId inbox = AddFolder(db.rootFolder(), "Inbox");
    ObjectId other = AddFolder(db.rootFolder(), "Other");
    ObjectId m1 = AddMessage(inbox, "one", 1, false);
    AddMessage(inbox, "two", 2, false);
    AddMessage(inbox, "three", 3, true);
    // Reads the folder row anew on each call, so the values compared are the stored counts and not
    // copies from before a change.
    auto counts = [&](ObjectId f) {
        FolderRecord r;
        EXPECT_TRUE(db.GetFolder(f, r).ok());
        return Counts { r.contentCount, r.contentUnread };
    };
    EXPECT_EQ(counts(inbox), (Counts { 3, 2 }));
    {
        Transaction tx(db.db());
        // Flag value 1 marks the message read: the count of messages stays 3 and unread falls from
        // 2 to 1.
        ASSERT_TRUE(db.SetMessageFlags(m1, 1).ok());
        ASSERT_TRUE(tx.Commit().ok());
    }
    EXPECT_EQ(counts(inbox), (Counts { 3, 1 }));
    {
        Transaction tx(db.db());
        // Made unread again before the move, so that the unread count has to travel with the
        // message. The inbox goes from 3 and 2 to 2 and 1, and the other folder from nothing to 1
        // and 1.
        ASSERT_TRUE(db.SetMessageFlags(m1, 0).ok());
        ASSERT_TRUE(db.MoveMessage(m1, other).ok());
        ASSERT_TRUE(tx.Commit().ok());
    }
    EXPECT_EQ(counts(inbox), (Counts { 2, 1 }));
    EXPECT_EQ(counts(other), (Counts { 1, 1 }));
    {
        Transaction tx(db.db());
        // The deleted message is unread, so both counts of its folder have to fall to zero.
        ASSERT_TRUE(db.DeleteMessage(m1).ok());
        ASSERT_TRUE(tx.Commit().ok());
    }
    EXPECT_EQ(counts(other), (Counts { 0, 0 }));
    FolderRecord root;
    ASSERT_TRUE(db.GetFolder(db.rootFolder(), root).ok());
    // Counts the two folders only; messages coming and going must not touch it.
    EXPECT_EQ(root.subfolderCount, 2);
}

TEST_F(StoreDbTest, ContentsOrderBySingleAndSeveralKeys)
{
    ObjectId f = AddFolder(db.rootFolder(), "F");
    // The four messages are chosen so that each order differs: two share delivery time 30, two
    // subjects differ only in case, and the bodies run against the order of creation.
    ObjectId b = AddMessage(f, "banana", 30, false, "zz");
    ObjectId a = AddMessage(f, "Apple", 30, true, "yy");
    ObjectId c = AddMessage(f, "cherry", 10, false, "xx");
    // Has no body, so it sorts before the "xx", "yy" and "zz" of the others when the body is the
    // key.
    ObjectId a2 = AddMessage(f, "apple", 20, false);
    struct Case {
        const char* name;
        // The first key decides and later ones break its ties. For delivery and then subject
        // descending, 10 and 20 put c and a2 first, and the two messages at 30 follow as "banana",
        // "Apple".
        std::vector<SortKey> keys;
        // Ids rise in order of creation, and ties go by ascending id even under a descending key:
        // b comes before a at delivery time 30.
        std::vector<ObjectId> expected;
    } cases[] = {
        { "unsorted is creation order", {}, { b, a, c, a2 } },
        { "delivery descending, ties by ascending id", { { kDelivery, true } }, { b, a, a2, c } },
        { "subject ignores case", { { kSubject, false } }, { a, a2, b, c } },
        { "property-table key, absent first", { { kBody, false } }, { a2, c, a, b } },
        { "delivery then subject descending", { { kDelivery, false }, { kSubject, true } }, { c, a2, b, a } },
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        std::vector<ObjectId> ids;
        ASSERT_TRUE(db.ListMessages(f, cs.keys, ids).ok());
        EXPECT_EQ(ids, cs.expected);
    }
}

TEST_F(StoreDbTest, RecipientsSetDisplayColumns)
{
    ObjectId f = AddFolder(db.rootFolder(), "F");
    ObjectId m = AddMessage(f, "s", 1, false);
    // The row of type 2 stands between the two of type 1, so the names have to be gathered by type
    // and not by neighbouring rows.
    std::vector<DbPropList> rows {
        { { kRecipType, DbValue::Integer(1) }, { kDisplayName, DbValue::String("Ann") } },
        { { kRecipType, DbValue::Integer(2) }, { kDisplayName, DbValue::String("Bob") } },
        { { kRecipType, DbValue::Integer(1) }, { kDisplayName, DbValue::String("Cy") } },
    };
    Transaction tx(db.db());
    ASSERT_TRUE(db.ReplaceRecipients(m, rows).ok());
    ASSERT_TRUE(tx.Commit().ok());
    DbPropList props;
    // The values are expected in the order in which the tags were asked for, which is why they are
    // read by position below.
    ASSERT_TRUE(db.ReadMessageProps(m, { kDisplayTo, kDisplayCc }, props).ok());
    ASSERT_EQ(props.size(), 2u);
    // Names of one type are joined with a semicolon and a space, in the order of the rows.
    EXPECT_EQ(props[0].value.bytes, "Ann; Cy");
    EXPECT_EQ(props[1].value.bytes, "Bob");
    std::vector<DbPropList> back;
    ASSERT_TRUE(db.LoadRecipients(m, back).ok());
    // The rows must come back whole and in their original order, which the joined names depend on.
    EXPECT_EQ(back, rows);
}

// The bulk path writes the row whole; what it stores must be what a row made and then saved holds:
// the same columns (the size counted the same for text of several bytes per character, numbers,
// bytes and a real number), display names, recipients, counts and change log entry.
TEST_F(StoreDbTest, AMessageInsertedWholeStoresWhatInsertAndSaveStore)
{
    // Ann and Dee have the same type with two other rows between them, and type 3 is present too,
    // so both ways of writing must group the names alike. "Bj\xc3\xb6rn" is 5 characters in 6
    // bytes.
    const std::vector<DbPropList> recipients {
        { { kRecipType, DbValue::Integer(1) }, { kDisplayName, DbValue::String("Ann") } },
        { { kRecipType, DbValue::Integer(2) }, { kDisplayName, DbValue::String("Bj\xc3\xb6rn") } },
        { { kRecipType, DbValue::Integer(3) }, { kDisplayName, DbValue::String("Cy") } },
        { { kRecipType, DbValue::Integer(1) }, { kDisplayName, DbValue::String("Dee") } },
    };
    // The subject with several bytes per character has 6 characters in 10 bytes, so a size counted
    // in characters on one path and in bytes on the other would show up as a difference in the
    // properties.
    const struct {
        const char* name;
        DbPropList props;
        std::vector<DbPropList> recipients;
    } kCases[] = {
        { "columns only", { { kFlags, DbValue::Integer(1) }, { kSubject, DbValue::String("plain") } }, {} },
        { "text of several bytes per character",
            { { kFlags, DbValue::Integer(0) },
                { kSubject, DbValue::String("gr\xc3\xbc\xc3\x9f \xe2\x82\xac") },
                { kBody, DbValue::String("\xe6\x97\xa5\xe6\x9c\xac body") } },
            recipients },
        { "numbers and bytes",
            { { kFlags, DbValue::Integer(0) }, { kDelivery, DbValue::Integer(-123456789) },
                { 0x66000003, DbValue::Integer(-42) },
                { 0x66010102, DbValue::Bytes(std::string("\0\1\2", 3)) } },
            recipients },
        { "a real number", { { kFlags, DbValue::Integer(1) }, { 0x66020005, DbValue::RealNumber(0.1) } },
            {} },
    };
    ObjectId f = AddFolder(db.rootFolder(), "F");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The position in the change log before this round, so that ReadChanges returns only the
        // entries made by this case.
        std::int64_t start = 0;
        ASSERT_TRUE(db.LastChange(start).ok());
        ObjectId saved = 0, whole = 0;
        {
            Transaction tx(db.db());
            // Inserted with flags 0 whatever the case says; the save has to bring in the flags of
            // the properties, while the whole insert takes them from the properties at once.
            ASSERT_TRUE(db.InsertMessage(f, 0, saved).ok());
            ASSERT_TRUE(db.ReplaceRecipients(saved, c.recipients).ok());
            ASSERT_TRUE(db.SaveMessage(saved, c.props, ChangeKind::Created).ok());
            ASSERT_TRUE(db.InsertWholeMessage(f, c.props, c.recipients, whole).ok());
            ASSERT_TRUE(tx.Commit().ok());
        }
        MessageRecord a, b;
        ASSERT_TRUE(db.GetMessage(saved, a).ok());
        ASSERT_TRUE(db.GetMessage(whole, b).ok());
        // The times differ by when each was written.
        for (MessageRecord* r : { &a, &b })
            std::erase_if(
                r->props, [](const DbProp& p) { return p.tag == 0x30070040 || p.tag == 0x30080040; });
        EXPECT_EQ(a.props, b.props);
        EXPECT_EQ(a.folder, b.folder);
        EXPECT_EQ(a.flags, b.flags);
        std::vector<DbPropList> ra, rb;
        ASSERT_TRUE(db.LoadRecipients(saved, ra).ok());
        ASSERT_TRUE(db.LoadRecipients(whole, rb).ok());
        // Compared separately because the recipients are not part of the message record read
        // above.
        EXPECT_EQ(ra, rb);
        std::vector<ChangeRecord> log;
        ASSERT_TRUE(db.ReadChanges(start, log).ok());
        // One entry for each message: inserting a row and replacing its recipients add none of
        // their own beside the save. The first belongs to the message saved in steps, the second
        // to the one inserted whole.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].kind, ChangeKind::Created);
        EXPECT_EQ(log[1].object, whole);
        EXPECT_EQ(log[1].folder, f);
    }
    FolderRecord rec;
    ASSERT_TRUE(db.GetFolder(f, rec).ok());
    // Four cases with two messages each make 8. Two of the cases have flags 0, which makes 4
    // unread.
    EXPECT_EQ(rec.contentCount, 8);
    EXPECT_EQ(rec.contentUnread, 4);
}

TEST_F(StoreDbTest, BlobReadsSpanChunksAndHoles)
{
    Transaction tx(db.db());
    ObjectId blob = 0;
    ASSERT_TRUE(db.CreateBlob(blob).ok());
    // Chunk 0 is full, chunk 1 is never written and chunk 2 holds 100 bytes, which gives the blob
    // a hole in the middle and a short end.
    std::string c0(kBlobChunkSize, 'a'), c2(100, 'c');
    ASSERT_TRUE(db.WriteBlobChunk(blob, 0, c0).ok());
    ASSERT_TRUE(db.WriteBlobChunk(blob, 2, c2).ok());
    // The size is set explicitly and covers the hole: two full chunks and 100 bytes.
    ASSERT_TRUE(db.SetBlobSize(blob, 2 * kBlobChunkSize + 100).ok());
    ASSERT_TRUE(tx.Commit().ok());
    std::string out;
    // Starts two bytes before the end of chunk 0 and runs two bytes into the hole, which reads as
    // zero bytes.
    ASSERT_TRUE(db.ReadBlob(blob, kBlobChunkSize - 2, 4, out).ok());
    EXPECT_EQ(out, std::string("aa\0\0", 4));
    // Only 2 of the blob's bytes lie after this offset, so the 50 asked for are cut down to "cc".
    ASSERT_TRUE(db.ReadBlob(blob, 2 * kBlobChunkSize + 98, 50, out).ok());
    EXPECT_EQ(out, "cc");
    // A start beyond the end succeeds with an empty result; out still held "cc" and must be
    // cleared.
    ASSERT_TRUE(db.ReadBlob(blob, 5 * kBlobChunkSize, 50, out).ok());
    EXPECT_EQ(out, "");
}

TEST_F(StoreDbTest, ChangeLogRecordsEachOperationOnce)
{
    // A change log position taken first, so the entries are counted from here and not from the
    // creation of the store.
    std::int64_t start = 0;
    ASSERT_TRUE(db.LastChange(start).ok());
    ObjectId f = AddFolder(db.rootFolder(), "F");
    ObjectId g = AddFolder(db.rootFolder(), "G");
    ObjectId m = AddMessage(f, "s", 1, false);
    {
        Transaction tx(db.db());
        ASSERT_TRUE(db.MoveMessage(m, g).ok());
        ASSERT_TRUE(db.DeleteMessage(m).ok());
        ASSERT_TRUE(tx.Commit().ok());
    }
    std::vector<ChangeRecord> log;
    ASSERT_TRUE(db.ReadChanges(start, log).ok());
    // Two folders created, one message created, one move and one delete. AddMessage inserts and
    // saves, yet gives a single entry.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].kind, ChangeKind::Created);
    EXPECT_EQ(log[0].objectKind, ObjectKind::Folder);
    EXPECT_EQ(log[2].kind, ChangeKind::Created);
    EXPECT_EQ(log[2].object, m);
    EXPECT_EQ(log[3].kind, ChangeKind::Moved);
    // A move gives the new folder in folder and the one left behind in oldFolder.
    EXPECT_EQ(log[3].folder, g);
    EXPECT_EQ(log[3].oldFolder, f);
    EXPECT_EQ(log[4].kind, ChangeKind::Deleted);
}

TEST_F(StoreDbTest, UncommittedWritesLeaveNothing)
{
    ObjectId f = AddFolder(db.rootFolder(), "F");
    {
        // Commit is never called, so the end of the block has to undo both the insert and the
        // save.
        Transaction tx(db.db());
        ObjectId id = 0;
        ASSERT_TRUE(db.InsertMessage(f, 0, id).ok());
        ASSERT_TRUE(db.SaveMessage(id, { { kSubject, DbValue::String("draft") } }, ChangeKind::Created).ok());
    }
    std::vector<ObjectId> ids;
    ASSERT_TRUE(db.ListMessages(f, {}, ids).ok());
    EXPECT_TRUE(ids.empty());
    FolderRecord r;
    ASSERT_TRUE(db.GetFolder(f, r).ok());
    // The folder's count must be undone together with the row; an empty list alone would not show
    // that.
    EXPECT_EQ(r.contentCount, 0);
}

TEST(StoredValueTest, MalformedPropListBytesAreRefused)
{
    // One property for each form of value: integer, string, bytes, real number and the default
    // value without content.
    DbPropList props { { 1, DbValue::Integer(-5) }, { 2, DbValue::String("x") },
        { 3, DbValue::Bytes("\0\1") }, { 4, DbValue::RealNumber(2.5) }, { 5, {} } };
    std::string good = EncodePropList(props);
    // The span only views the string's bytes, so the string passed in must outlive it.
    auto span = [](const std::string& s) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    // The good bytes must decode first; otherwise a decoder that refuses everything would pass the
    // cases below.
    ASSERT_EQ(DecodePropList(span(good)), props);
    struct Case {
        const char* name;
        // The hand-made inputs give their length because they contain nuls; without it "unknown
        // kind" would end after its first byte. "length past end" ends with a length of 65535, low
        // byte first, and no data after it.
        std::string bytes;
    } cases[] = {
        { "empty", "" },
        { "truncated", good.substr(0, good.size() - 1) },
        { "trailing byte", good + "x" },
        { "huge count", std::string("\xFF\xFF\xFF\x7F", 4) },
        { "unknown kind", std::string("\1\0\0\0\1\0\0\0\x09", 9) },
        { "length past end", std::string("\1\0\0\0\1\0\0\0\x03\xFF\xFF\0\0", 13) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal is an empty optional, not a shortened list holding the properties read so far.
        EXPECT_FALSE(DecodePropList(span(c.bytes)).has_value());
    }
}

} // namespace
