// The personal address book's file: creation, persistence across reopening, refusal of files it
// must not touch, distribution-list members and cycles.
#include "mapi/abook/PabDatabase.h"

#include "platform/mapi/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace tlv::mapi::abook {
namespace {

// Drives the book's database through its public calls on real files in a scratch folder. Create
// and Open hand back an owning pointer; a test then works by container and entry ids, and drops
// the pointer before the same file is reopened or handed to raw SQLite, so that what is checked
// comes from disk. Foreign, newer, damaged and locked files are made with stream writes or a raw
// sqlite3 connection. ReadAll reads in binary, so that no line-ending translation hides a change
// when a file is compared before and after.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds a mail user with an SMTP address and leaves the id unset: createEntry writes the new id
// into the entry it is given, and the tests read it from there. Empty strings are passed through
// as they are, which the refusal test relies on.
SPabEntry MailUser(std::int64_t container, const char* name, const char* email)
{
    SPabEntry e;
    e.container = container;
    e.kind = PabKind::MailUser;
    e.strDisplayName = name;
    e.strAddrType = "SMTP";
    e.strEmailAddress = email;
    return e;
}

// A list carries no address type or address. createEntry takes it like that, whereas a mail user
// with an empty address is Invalid.
SPabEntry DistList(std::int64_t container, const char* name)
{
    SPabEntry e;
    e.container = container;
    e.kind = PabKind::DistList;
    e.strDisplayName = name;
    return e;
}

TEST(PabDatabase, EntriesSurviveReopening)
{
    mapitest::ScratchFolder dir { "abook-tests" };
    const std::string path = dir.path("pab.db");
    std::array<std::uint8_t, 16> uid {};
    std::int64_t idAnn = 0, idSub = 0;
    {
        // The pointer lives in this inner scope so that the book is closed before Open below;
        // values read back then come from the file and not from the first object's memory.
        std::unique_ptr<CPabDatabase> db;
        ASSERT_EQ(CPabDatabase::Create(path, "Personal Address Book", db), PabStatus::Ok);
        uid = db->uid();
        SPabEntry ann = MailUser(db->rootContainer(), "Ann Smith", "ann@example.org");
        ann.strComment = "lab";
        // The low half of a tag is the value's type: 001E a string, 0102 bytes, 0003 a 32-bit
        // integer, so all three kinds are stored once at least. The bytes hold a zero in the
        // middle, which a copy that stops at a terminator would cut to two bytes. 0x3A4F0102 is
        // put before 0x3A400003 on purpose for the order check further down.
        ann.props = { { 0x3A06001E, std::string("Ann") }, { 0x3A08001E, std::string("+44 1") },
            { 0x3A4F0102, std::vector<std::uint8_t> { 1, 2, 0, 3 } }, { 0x3A400003, std::int64_t(7) } };
        ASSERT_EQ(db->createEntry(ann), PabStatus::Ok);
        idAnn = ann.id;
        EXPECT_GT(ann.ftCreated, 0);
        ASSERT_EQ(db->createContainer(db->rootContainer(), "Friends", idSub), PabStatus::Ok);
    }
    std::unique_ptr<CPabDatabase> db;
    ASSERT_EQ(CPabDatabase::Open(path, db), PabStatus::Ok);
    EXPECT_EQ(db->uid(), uid);
    SPabEntry back;
    ASSERT_EQ(db->getEntry(idAnn, back), PabStatus::Ok);
    EXPECT_EQ(back.strDisplayName, "Ann Smith");
    EXPECT_EQ(back.strAddrType, "SMTP");
    EXPECT_EQ(back.strEmailAddress, "ann@example.org");
    EXPECT_EQ(back.strComment, "lab");
    // Properties come back in ascending tag order, not in the order they were given: 0x3A400003
    // now stands before 0x3A4F0102. The vectors are compared whole, so a change of that order
    // fails here.
    const std::vector<SPabProp> props
        = { { 0x3A06001E, std::string("Ann") }, { 0x3A08001E, std::string("+44 1") },
              { 0x3A400003, std::int64_t(7) }, { 0x3A4F0102, std::vector<std::uint8_t> { 1, 2, 0, 3 } } };
    EXPECT_EQ(back.props, props);

    std::vector<SPabContainer> subs;
    ASSERT_EQ(db->listContainers(db->rootContainer(), subs), PabStatus::Ok);
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].strDisplayName, "Friends");
    bool fSubs = false;
    ASSERT_EQ(db->hasSubcontainers(db->rootContainer(), fSubs), PabStatus::Ok);
    EXPECT_TRUE(fSubs);

    back.strDisplayName = "Ann Jones";
    // The first property in tag order is 0x3A06001E. updateEntry must replace the stored set and
    // not merge into it: three of the four properties are left, where a merge would still read
    // back four.
    back.props.erase(back.props.begin());
    ASSERT_EQ(db->updateEntry(back), PabStatus::Ok);
    // Closes the book before it is opened again, so the update is read from the file.
    db.reset();
    ASSERT_EQ(CPabDatabase::Open(path, db), PabStatus::Ok);
    SPabEntry again;
    ASSERT_EQ(db->getEntry(idAnn, again), PabStatus::Ok);
    EXPECT_EQ(again.strDisplayName, "Ann Jones");
    EXPECT_EQ(again.props.size(), 3u);
}

TEST(PabDatabase, TwoBooksHaveDifferentIdentifiers)
{
    mapitest::ScratchFolder dir { "abook-tests" };
    std::unique_ptr<CPabDatabase> a, b;
    ASSERT_EQ(CPabDatabase::Create(dir.path("a.db"), "A", a), PabStatus::Ok);
    ASSERT_EQ(CPabDatabase::Create(dir.path("b.db"), "B", b), PabStatus::Ok);
    // The identifier is made for each book and does not depend on the file's place or title alone;
    // the first test shows that it then stays the same across reopening.
    EXPECT_NE(a->uid(), b->uid());
}

TEST(PabDatabase, RefusesEntriesItCannotHold)
{
    mapitest::ScratchFolder dir { "abook-tests" };
    std::unique_ptr<CPabDatabase> db;
    ASSERT_EQ(CPabDatabase::Create(dir.path("pab.db"), "PAB", db), PabStatus::Ok);
    // The two Invalid cases break one rule each, an empty name and an empty address, with the
    // other fields good, so the status can come from that one field.
    SPabEntry noName = MailUser(db->rootContainer(), "", "a@b");
    EXPECT_EQ(db->createEntry(noName), PabStatus::Invalid);
    SPabEntry noAddress = MailUser(db->rootContainer(), "A", "");
    EXPECT_EQ(db->createEntry(noAddress), PabStatus::Invalid);
    // The entry itself is well formed and only its container is absent, which is NotFound and not
    // Invalid. The same status answers an update or delete of an unknown id.
    SPabEntry nowhere = MailUser(999, "A", "a@b");
    EXPECT_EQ(db->createEntry(nowhere), PabStatus::NotFound);
    SPabEntry ghost = MailUser(db->rootContainer(), "A", "a@b");
    ghost.id = 12345;
    EXPECT_EQ(db->updateEntry(ghost), PabStatus::NotFound);
    EXPECT_EQ(db->deleteEntry(12345), PabStatus::NotFound);
    EXPECT_EQ(db->renameContainer(db->rootContainer(), ""), PabStatus::Invalid);
    // A refused create must leave no row behind: after all the calls above the root still lists no
    // entries.
    std::vector<std::int64_t> ids;
    ASSERT_EQ(db->listEntryIds(db->rootContainer(), ids), PabStatus::Ok);
    EXPECT_TRUE(ids.empty());
}

// Files the book must refuse, each left byte for byte as it was.
TEST(PabDatabase, RefusedFilesAreLeftUntouched)
{
    mapitest::ScratchFolder dir { "abook-tests" };
    const struct {
        // Serves as the failure message and, with .db added, as the file's name, so the names must
        // differ from one another and be valid in a path.
        const char* name;
        // Writes the file at the given path and must have closed it on return, since its bytes are
        // read straight afterwards.
        std::function<void(const std::string&)> make;
        PabStatus expected;
    } cases[] = {
        { "text file",
            [](const std::string& p) { std::ofstream(p) << "not a database at all, just some text\n"; },
            PabStatus::NotAddressBook },
        { "other SQLite database",
            [](const std::string& p) {
                // A sound SQLite file with a table of its own: being a database is not enough for
                // Open to take it as an address book.
                sqlite3* raw = nullptr;
                sqlite3_open(p.c_str(), &raw);
                sqlite3_exec(raw, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
                sqlite3_close(raw);
            },
            PabStatus::NotAddressBook },
        { "newer schema version",
            [](const std::string& p) {
                // Starts from a real book, so the version number is the only thing that sets this
                // file apart. It is closed before the raw connection changes it.
                std::unique_ptr<CPabDatabase> db;
                CPabDatabase::Create(p, "PAB", db);
                db.reset();
                sqlite3* raw = nullptr;
                sqlite3_open(p.c_str(), &raw);
                // Leaving write-ahead logging brings the content into the main file and removes
                // the log, so the snapshot taken later covers everything. The version, 3, has to
                // stay above CPabDatabase::kSchemaVersion, or the file would no longer count as
                // newer.
                sqlite3_exec(
                    raw, "PRAGMA journal_mode = DELETE; PRAGMA user_version = 3;", nullptr, nullptr, nullptr);
                sqlite3_close(raw);
            },
            PabStatus::Newer },
        { "damaged pages",
            [](const std::string& p) {
                std::unique_ptr<CPabDatabase> db;
                CPabDatabase::Create(p, "PAB", db);
                // The comments alone come to 200 * 200 = 40,000 bytes, so the file is well longer
                // than the 20,480 bytes that the junk below reaches to, and the write falls inside
                // existing pages.
                for (int i = 0; i < 200; ++i) {
                    SPabEntry e = MailUser(db->rootContainer(), "Somebody with a long name", "x@example.org");
                    e.strComment = std::string(200, 'c');
                    db->createEntry(e);
                }
                db.reset();
                sqlite3* raw = nullptr;
                sqlite3_open(p.c_str(), &raw);
                sqlite3_exec(raw, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
                sqlite3_close(raw);
                // Opened for both reading and writing because out alone would truncate the file to
                // nothing.
                std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
                // Pages 2 to 5 hold the schema's tables; their b-tree headers become junk.
                f.seekp(4096);
                // Covers 16,384 bytes from offset 4096 up to 20,480. Page 1 with SQLite's file
                // header stays whole, so the file is still recognised as a database and the result
                // is Corrupt, not NotAddressBook.
                std::string junk(4 * 4096, '\xA5');
                f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
            },
            PabStatus::Corrupt },
    };
    for (const auto& c : cases) {
        const std::string path = dir.path(std::string(c.name) + ".db");
        c.make(path);
        // Taken after make and before Open; any byte that Open writes, even for a file it then
        // refuses, shows up in the comparison below.
        const std::string before = ReadAll(path);
        std::unique_ptr<CPabDatabase> db;
        EXPECT_EQ(CPabDatabase::Open(path, db), c.expected) << c.name;
        EXPECT_EQ(db, nullptr) << c.name;
        // Comparing inside EXPECT_TRUE keeps a failure from printing both files' binary content.
        EXPECT_TRUE(ReadAll(path) == before) << c.name << " was changed";
    }
}

TEST(PabDatabase, MissingExistingAndLockedFiles)
{
    mapitest::ScratchFolder dir { "abook-tests" };
    std::unique_ptr<CPabDatabase> db;
    // SQLite creates an absent file by default when it opens a path, so the next check makes sure
    // that a failed Open leaves none behind.
    EXPECT_EQ(CPabDatabase::Open(dir.path("absent.db"), db), PabStatus::Missing);
    EXPECT_FALSE(std::filesystem::exists(dir.path("absent.db")));

    const std::string path = dir.path("pab.db");
    ASSERT_EQ(CPabDatabase::Create(path, "PAB", db), PabStatus::Ok);
    std::unique_ptr<CPabDatabase> second;
    // Create does not open or overwrite a book that is already there, here one that is also still
    // in use through db.
    EXPECT_EQ(CPabDatabase::Create(path, "PAB", second), PabStatus::Exists);
    // The book's own connection has to be gone before the raw one asks for an exclusive lock,
    // which it could otherwise be denied.
    db.reset();

    // Another program holding the file exclusively.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // With a write-ahead log, BEGIN EXCLUSIVE by itself still lets others read. Exclusive locking
    // mode, set before this connection first touches the file, keeps readers out as well.
    ASSERT_EQ(
        sqlite3_exec(raw, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_busy_timeout(raw, 0);
    EXPECT_EQ(CPabDatabase::Open(path, db), PabStatus::Locked);
    // In exclusive locking mode the lock outlasts the COMMIT and goes when the connection closes,
    // so both steps come before Open can succeed.
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    EXPECT_EQ(CPabDatabase::Open(path, db), PabStatus::Ok);
}

TEST(PabDatabase, CreateFailingLeavesNoFile)
{
    mapitest::ScratchFolder dir { "abook-tests" };
    // A folder in the way of the file's journal makes the creation fail part way.
    const std::string path = dir.path("pab.db");
    std::filesystem::create_directories(path + "-wal");
    std::unique_ptr<CPabDatabase> db;
    // Which failure is reported is left open; what counts is that the pointer stays null and the
    // partly made file is removed.
    EXPECT_NE(CPabDatabase::Create(path, "PAB", db), PabStatus::Ok);
    EXPECT_EQ(db, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PabDatabase, ListMembersAndCycles)
{
    mapitest::ScratchFolder dir { "abook-tests" };
    std::unique_ptr<CPabDatabase> db;
    ASSERT_EQ(CPabDatabase::Create(dir.path("pab.db"), "PAB", db), PabStatus::Ok);
    const std::int64_t root = db->rootContainer();
    SPabEntry ann = MailUser(root, "Ann", "ann@example.org");
    SPabEntry bob = MailUser(root, "Bob", "bob@example.org");
    SPabEntry team = DistList(root, "Team");
    SPabEntry lab = DistList(root, "Lab");
    SPabEntry all = DistList(root, "All");
    // Goes over pointers so that the ids createEntry assigns land in the named variables; a loop
    // over copies would leave them unset for the calls below.
    for (SPabEntry* e : { &ann, &bob, &team, &lab, &all })
        ASSERT_EQ(db->createEntry(*e), PabStatus::Ok);

    std::int64_t pos = 0;
    // A member is given as position, local entry and foreign entry id. The position passed in, 0,
    // is not used as the place: the list assigns 1 to its first member and returns it in pos.
    ASSERT_EQ(db->addMember(team.id, { 0, ann.id, {} }, pos), PabStatus::Ok);
    EXPECT_EQ(pos, 1);
    ASSERT_EQ(db->addMember(team.id, { 0, bob.id, {} }, pos), PabStatus::Ok);
    // Stands for an entry kept elsewhere: with no local entry, the member is stored by these bytes
    // and must come back unchanged.
    const std::vector<std::uint8_t> foreign = { 0, 0, 0, 0, 9, 9, 9 };
    ASSERT_EQ(db->addMember(team.id, { 0, std::nullopt, foreign }, pos), PabStatus::Ok);
    // Together with the next call this builds the chain All > Lab > Team, which the cycle cases
    // try to close.
    ASSERT_EQ(db->addMember(lab.id, { 0, team.id, {} }, pos), PabStatus::Ok);
    ASSERT_EQ(db->addMember(all.id, { 0, lab.id, {} }, pos), PabStatus::Ok);

    // Adding Lab to Team would give Team > Lab > Team, and adding All would give Team > All > Lab
    // > Team, so the check has to follow members to any depth and not just compare the two ids.
    const struct {
        const char* name;
        std::int64_t list;
        std::int64_t member;
    } cycles[] = {
        { "list in itself", team.id, team.id },
        { "through one list", team.id, lab.id },
        { "through two lists", team.id, all.id },
    };
    for (const auto& c : cycles)
        EXPECT_EQ(db->addMember(c.list, { 0, c.member, {} }, pos), PabStatus::Cycle) << c.name;
    EXPECT_EQ(db->addMember(ann.id, { 0, bob.id, {} }, pos), PabStatus::Invalid); // not a list
    EXPECT_EQ(db->addMember(team.id, { 0, 4242, {} }, pos), PabStatus::NotFound);

    // Deleting a member entry removes it from every list; the list stays as it was otherwise.
    ASSERT_EQ(db->deleteEntry(ann.id), PabStatus::Ok);
    std::vector<SPabMember> members;
    ASSERT_EQ(db->listMembers(team.id, members), PabStatus::Ok);
    ASSERT_EQ(members.size(), 2u);
    // Positions are not renumbered: with Ann gone from 1, Bob keeps 2 and the foreign member keeps
    // 3.
    EXPECT_EQ(members[0].position, 2);
    EXPECT_EQ(members[0].localEntry, bob.id);
    EXPECT_EQ(members[1].position, 3);
    EXPECT_FALSE(members[1].localEntry);
    EXPECT_EQ(members[1].entryId, foreign);

    // Members are removed by their position and not by their index: 3 is right although only two
    // members are left. A second removal finds nothing at that position.
    ASSERT_EQ(db->removeMember(team.id, 3), PabStatus::Ok);
    EXPECT_EQ(db->removeMember(team.id, 3), PabStatus::NotFound);
    // The vector still holds two members from the earlier call, so a size of 1 also shows that
    // listMembers replaces its content and does not append.
    ASSERT_EQ(db->listMembers(team.id, members), PabStatus::Ok);
    EXPECT_EQ(members.size(), 1u);

    // Deleting a nested list leaves the outer one valid and empty of it.
    ASSERT_EQ(db->deleteEntry(lab.id), PabStatus::Ok);
    ASSERT_EQ(db->listMembers(all.id, members), PabStatus::Ok);
    EXPECT_TRUE(members.empty());
    // With Lab deleted, All has no members left, so Team > All no longer leads back to Team.
    ASSERT_EQ(db->addMember(team.id, { 0, all.id, {} }, pos), PabStatus::Ok); // no longer a cycle
}

} // namespace
} // namespace tlv::mapi::abook
