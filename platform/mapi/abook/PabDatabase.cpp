// The personal address book's SQLite file: schema, version checks on open, and the record
// operations the provider needs, each one statement or one transaction.
#include "mapi/abook/PabDatabase.h"

#include "mapi/abook/detail/PabMigration.h"
#include "mapi/detail/PrivateFiles.h"
#include "ole/EnumTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <system_error>

namespace tlv::mapi::abook {

using mapi::sqlite::Database;
using mapi::sqlite::Statement;
using mapi::sqlite::StatementUse;
using mapi::sqlite::Transaction;

namespace {

// The SQLite code of one step, as the checks below read it: SQLITE_ROW, SQLITE_DONE or the error.
int StepRc(StatementUse& q)
{
    // Step gives false both at the end of the rows and on an error; the status tells them apart.
    if (q.Step())
        return SQLITE_ROW;
    return q.Status().ok() ? SQLITE_DONE : q.Status().code;
}

// Version 1 of the schema. Entries cascade from containers; members and properties cascade
// from their entry, so deleting an entry leaves every list that held it valid.
const char* const kSchema = R"SQL(
CREATE TABLE book(uid BLOB NOT NULL CHECK (length(uid) = 16));
CREATE TABLE containers(
    id INTEGER PRIMARY KEY,
    parent INTEGER REFERENCES containers(id) ON DELETE CASCADE,
    display_name TEXT NOT NULL,
    modified INTEGER NOT NULL);
CREATE TABLE entries(
    id INTEGER PRIMARY KEY,
    container INTEGER NOT NULL REFERENCES containers(id) ON DELETE CASCADE,
    kind INTEGER NOT NULL CHECK (kind IN (6, 8)),
    display_name TEXT NOT NULL,
    addrtype TEXT NOT NULL,
    email TEXT NOT NULL,
    comment TEXT NOT NULL,
    created INTEGER NOT NULL,
    modified INTEGER NOT NULL);
CREATE INDEX entries_by_container ON entries(container);
CREATE TABLE entry_props(
    entry INTEGER NOT NULL REFERENCES entries(id) ON DELETE CASCADE,
    tag INTEGER NOT NULL,
    value,
    PRIMARY KEY(entry, tag));
CREATE TABLE members(
    list INTEGER NOT NULL REFERENCES entries(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    local_entry INTEGER REFERENCES entries(id) ON DELETE CASCADE,
    entryid BLOB,
    PRIMARY KEY(list, position),
    CHECK ((local_entry IS NULL) <> (entryid IS NULL)));
CREATE INDEX members_by_local ON members(local_entry);
)SQL";

// The low 16 bits of a property tag are its type: 0x3001001E & 0xFFFF is 0x001E, an 8-bit string.
constexpr std::uint32_t kTypeMask = 0xFFFF;
constexpr std::uint32_t kPtString8 = 0x001E;
constexpr std::uint32_t kPtBinary = 0x0102;

// SQLite's result codes as every SQLite provider classifies them, in the address book's terms.
PabStatus StatusOf(int rc)
{
    // A statement that does not fit the tables means a broken schema.
    if ((rc & 0xFF) == SQLITE_ERROR || (rc & 0xFF) == SQLITE_SCHEMA)
        return PabStatus::Corrupt;
    using mapi::sqlite::DbError; // the table follows its order
    static constexpr PabStatus kStatuses[] = { PabStatus::Ok, PabStatus::DiskError, PabStatus::ReadOnlyFile,
        PabStatus::Locked, PabStatus::NotAddressBook, PabStatus::DiskError, PabStatus::Corrupt,
        PabStatus::DiskError, PabStatus::DiskError, PabStatus::ReadOnlyFile, PabStatus::Invalid,
        PabStatus::DiskError, PabStatus::DiskError, PabStatus::DiskError };
    return EnumTableEntry<DbError::Other>(
        kStatuses, mapi::sqlite::ClassifySqliteCode(rc), PabStatus::DiskError);
}

} // namespace

const char* PabStatusText(PabStatus st)
{
    // The status picks its text by position, so a new PabStatus value needs its text at the same
    // place here.
    static constexpr const char* kTexts[] = { "no error", "the address book file does not exist",
        "an address book file already exists at that path",
        "the address book file is in use by another program",
        "the address book file was written by a newer version of Telvane",
        "the file is not a Telvane address book", "the address book file is damaged",
        "the address book file cannot be written", "the address book file could not be read or written",
        "no such address book entry", "a distribution list cannot contain itself",
        "the address book cannot hold that value" };
    return EnumTableEntry<PabStatus::Invalid>(kTexts, st, "unknown error");
}

std::int64_t PabNowFileTime()
{
    using namespace std::chrono;
    // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
    auto since1970 = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // The result counts 100-nanosecond steps, ten to a microsecond. The start of 1970 gives
    // 116444736000000000.
    return (since1970 + 11644473600LL * 1000000LL) * 10;
}

// Call it right after the failing operation: the connection holds only its latest error text, and
// another call may replace it.
PabStatus CPabDatabase::fail(int rc)
{
    m_strLastError = m_db.ErrorText();
    return StatusOf(rc);
}

// The last step of both MakeFile and Open. It sets up the connection and loads m_idRoot and m_uid,
// so a book without a top container or a proper identifier is not handed out.
PabStatus CPabDatabase::prepareConnection()
{
    // Waits up to two seconds for another program's lock before a statement fails as busy.
    sqlite3_busy_timeout(m_db.handle(), 2000);
    sqlite3_extended_result_codes(m_db.handle(), 0);
    // SQLite keeps this setting per connection and ignores it inside a transaction, so it is set
    // here, after the callers have committed. Without it the schema's ON DELETE CASCADE would do
    // nothing, and deleted entries would leave members and properties behind.
    if (int rc = m_db.Exec("PRAGMA foreign_keys = ON").code; rc != SQLITE_OK)
        return fail(rc);
    {
        auto wal = m_db.Query("PRAGMA journal_mode = WAL");
        if (int rc = StepRc(wal); rc != SQLITE_ROW)
            return fail(rc);
    }
    // The top container is the one without a parent; should a file hold several, the lowest id is
    // taken.
    auto root = m_db.Query("SELECT id FROM containers WHERE parent IS NULL ORDER BY id LIMIT 1");
    int rc = StepRc(root);
    if (rc == SQLITE_DONE) {
        m_strLastError = "no top container";
        return PabStatus::Corrupt;
    }
    if (rc != SQLITE_ROW)
        return fail(rc);
    m_idRoot = root->Int(0);
    auto book = m_db.Query("SELECT uid FROM book LIMIT 1");
    rc = StepRc(book);
    // The length is checked before the copy below, which would otherwise write past m_uid or leave
    // part of it unset.
    if (rc == SQLITE_DONE || (rc == SQLITE_ROW && book->BlobCopy(0).size() != m_uid.size())) {
        m_strLastError = "no book identifier";
        return PabStatus::Corrupt;
    }
    if (rc != SQLITE_ROW)
        return fail(rc);
    auto uid = book->BlobCopy(0);
    std::copy(uid.begin(), uid.end(), m_uid.begin());
    return PabStatus::Ok;
}

PabStatus CPabDatabase::Create(
    const std::string& strPath, const std::string& strRootName, std::unique_ptr<CPabDatabase>& pdbOut)
{
    pdbOut.reset();
    std::error_code ec;
    // A file already at the path is refused before anything is written, so creating a book does
    // not replace one.
    if (std::filesystem::exists(strPath, ec))
        return PabStatus::Exists;
    // A bare file name has no parent path. An error from making the directories is not examined
    // here; opening the file then fails and gives the status.
    auto parent = std::filesystem::path(strPath).parent_path();
    if (!parent.empty())
        mapi::files::MakeDirs(parent, ec);
    PabStatus st = MakeFile(strPath, strRootName, pdbOut);
    if (st != PabStatus::Ok) {
        // A book that could not be made completely is not left behind half made.
        pdbOut.reset();
        // "-wal" and "-shm" are the files SQLite keeps beside a database in WAL mode. MakeFile has
        // destroyed its CPabDatabase by the time it returns a failure, so this comes after that
        // object is gone.
        for (const char* suffix : { "", "-wal", "-shm" })
            if (std::filesystem::is_regular_file(strPath + suffix, ec))
                std::filesystem::remove(strPath + suffix, ec);
    }
    return st;
}

PabStatus CPabDatabase::MakeFile(
    const std::string& strPath, const std::string& strRootName, std::unique_ptr<CPabDatabase>& pdbOut)
{
    std::unique_ptr<CPabDatabase> pdb(new CPabDatabase);
    pdb->m_strPath = strPath;
    int rc = pdb->m_db.Open(strPath, sqlite::OpenMode::SharedOrCreate).code;
    if (rc != SQLITE_OK)
        return pdb->fail(rc);
    // journal_mode cannot change inside a transaction, so WAL is set first.
    {
        auto wal = pdb->m_db.Query("PRAGMA journal_mode = WAL");
        if (rc = StepRc(wal); rc != SQLITE_ROW)
            return pdb->fail(rc);
    }
    {
        // Schema, file marks, identifier and top container are committed together, so another
        // program opening the file does not find a book with only some of them.
        Transaction tx(pdb->m_db);
        if (tx.Status().code != SQLITE_OK)
            return pdb->fail(tx.Status().code);
        if (rc = pdb->m_db.Exec(kSchema).code; rc != SQLITE_OK)
            return pdb->fail(rc);
        // The pragmas take no bound parameters; both values are compile-time constants.
        if (rc = pdb->m_db.Exec("PRAGMA application_id = 1414287426").code; rc != SQLITE_OK)
            return pdb->fail(rc);
        if (rc = pdb->m_db.Exec("PRAGMA user_version = 2").code; rc != SQLITE_OK)
            return pdb->fail(rc);
        std::array<std::uint8_t, 16> uid;
        std::random_device rd;
        // Each call of the random device gives a wider number, of which the low 8 bits are kept.
        for (auto& b : uid)
            b = static_cast<std::uint8_t>(rd());
        auto insUid = pdb->m_db.Query("INSERT INTO book(uid) VALUES(?)", uid);
        if (rc = StepRc(insUid); rc != SQLITE_DONE)
            return pdb->fail(rc);
        // The NULL parent marks the top container that prepareConnection looks for.
        auto ins
            = pdb->m_db.Query("INSERT INTO containers(parent, display_name, modified) VALUES(NULL, ?, ?)",
                strRootName, PabNowFileTime());
        if (rc = StepRc(ins); rc != SQLITE_DONE)
            return pdb->fail(rc);
        if (rc = tx.Commit().code; rc != SQLITE_OK)
            return pdb->fail(rc);
    }
    static_assert(kApplicationId == 1414287426 && kSchemaVersion == 2, "keep the pragmas above in step");
    if (PabStatus st = pdb->prepareConnection(); st != PabStatus::Ok)
        return st;
    // Handed over only when everything has succeeded, so pdbOut stays empty on failure.
    pdbOut = std::move(pdb);
    return PabStatus::Ok;
}

PabStatus CPabDatabase::Open(const std::string& strPath, std::unique_ptr<CPabDatabase>& pdbOut)
{
    pdbOut.reset();
    std::error_code ec;
    // A directory or other special file at the path is NotAddressBook; only a path with nothing
    // there is Missing.
    if (!std::filesystem::is_regular_file(strPath, ec))
        return std::filesystem::exists(strPath, ec) ? PabStatus::NotAddressBook : PabStatus::Missing;

    std::unique_ptr<CPabDatabase> pdb(new CPabDatabase);
    pdb->m_strPath = strPath;
    int rc = pdb->m_db.Open(strPath, sqlite::OpenMode::Shared).code;
    if (rc != SQLITE_OK)
        return pdb->fail(rc);
    // Set this early because the checks below already read the file and can meet another program's
    // lock; prepareConnection runs only after them.
    sqlite3_busy_timeout(pdb->m_db.handle(), 2000);

    // Read-only checks first: nothing is written to a file that is refused.
    std::int64_t appId = 0, version = 0;
    {
        auto q = pdb->m_db.Query("PRAGMA application_id");
        if (rc = StepRc(q); rc != SQLITE_ROW)
            return pdb->fail(rc);
        appId = q->Int(0);
    }
    {
        auto q = pdb->m_db.Query("PRAGMA user_version");
        if (rc = StepRc(q); rc != SQLITE_ROW)
            return pdb->fail(rc);
        version = q->Int(0);
    }
    // Tested before the version, since user_version means nothing in another program's file. A
    // plain SQLite database has application_id 0 and ends here.
    if (appId != kApplicationId)
        return PabStatus::NotAddressBook;
    // A later schema may hold what this code does not know, so it is neither read nor changed.
    if (version > kSchemaVersion)
        return PabStatus::Newer;
    // MakeFile commits both marks together, so a book with the right application_id but no version
    // is not one it finished.
    if (version < 1)
        return PabStatus::Corrupt;
    // Damage anywhere refuses the book before anything is written; a failure to read it is
    // reported as that failure.
    if (mapi::sqlite::DbStatus check = pdb->m_db.QuickCheck(); !check) {
        pdb->m_strLastError = check.text;
        return check.error == mapi::sqlite::DbError::Corrupt ? PabStatus::Corrupt : StatusOf(check.code);
    }
    if (sqlite3_db_readonly(pdb->m_db.handle(), "main") == 1)
        return PabStatus::ReadOnlyFile;
    if (version < kSchemaVersion) {
        // The migration is committed as a whole or not at all; a failure returns before the
        // commit.
        Transaction tx(pdb->m_db);
        if (tx.Status().code != SQLITE_OK)
            return pdb->fail(tx.Status().code);
        if (tlv::mapi::sqlite::DbStatus migrated
            = detail::MigratePabSchema(pdb->m_db, static_cast<int>(version));
            !migrated) {
            pdb->m_strLastError = migrated.text;
            // A failure without an SQLite code was found by the migration itself, and its text
            // stays the last error. With a code, fail replaces the text by the connection's own.
            return migrated.code ? pdb->fail(migrated.code) : PabStatus::Corrupt;
        }
        if (rc = tx.Commit().code; rc != SQLITE_OK)
            return pdb->fail(rc);
    }
    if (PabStatus st = pdb->prepareConnection(); st != PabStatus::Ok)
        return st;
    pdbOut = std::move(pdb);
    return PabStatus::Ok;
}

namespace {

// Reads by column position: id, parent, display_name, modified. A SELECT passed here must keep
// that order. The parent stays unset for the top container.
SPabContainer ReadContainer(const Statement& q)
{
    SPabContainer c;
    c.id = q.Int(0);
    if (!q.IsNull(1))
        c.parent = q.Int(1);
    c.strDisplayName = q.Text(2);
    c.ftModified = q.Int(3);
    return c;
}

} // namespace

PabStatus CPabDatabase::listContainers(std::optional<std::int64_t> parent, std::vector<SPabContainer>& out)
{
    out.clear();
    // Two statements, because in SQL "parent = NULL" matches no row; the top level needs IS NULL.
    auto q = parent
        ? m_db.Query(
            "SELECT id, parent, display_name, modified FROM containers WHERE parent = ? ORDER BY id", *parent)
        : m_db.Query(
            "SELECT id, parent, display_name, modified FROM containers WHERE parent IS NULL ORDER BY id");
    int rc;
    while ((rc = StepRc(q)) == SQLITE_ROW)
        out.push_back(ReadContainer(*q));
    // The loop also ends on an error, and out then holds the rows read before it.
    return rc == SQLITE_DONE ? PabStatus::Ok : fail(rc);
}

PabStatus CPabDatabase::getContainer(std::int64_t id, SPabContainer& out)
{
    auto q = m_db.Query("SELECT id, parent, display_name, modified FROM containers WHERE id = ?", id);
    int rc = StepRc(q);
    if (rc == SQLITE_DONE)
        return PabStatus::NotFound;
    if (rc != SQLITE_ROW)
        return fail(rc);
    out = ReadContainer(*q);
    return PabStatus::Ok;
}

PabStatus CPabDatabase::createContainer(std::int64_t parent, const std::string& strName, std::int64_t& idOut)
{
    if (strName.empty())
        return PabStatus::Invalid;
    SPabContainer c;
    // Looked up first so that a missing parent is reported as NotFound and not as a failed foreign
    // key.
    if (PabStatus st = getContainer(parent, c); st != PabStatus::Ok)
        return st;
    auto q = m_db.Query("INSERT INTO containers(parent, display_name, modified) VALUES(?, ?, ?)", parent,
        strName, PabNowFileTime());
    if (int rc = StepRc(q); rc != SQLITE_DONE)
        return fail(rc);
    // Read before any other insert on this connection, which would change it.
    idOut = m_db.LastInsertId();
    return PabStatus::Ok;
}

PabStatus CPabDatabase::renameContainer(std::int64_t id, const std::string& strName)
{
    if (strName.empty())
        return PabStatus::Invalid;
    auto q = m_db.Query(
        "UPDATE containers SET display_name = ?, modified = ? WHERE id = ?", strName, PabNowFileTime(), id);
    if (int rc = StepRc(q); rc != SQLITE_DONE)
        return fail(rc);
    // SQLite counts a matched row even when its name stays the same, so 0 means there is no such
    // container.
    return m_db.Changes() == 1 ? PabStatus::Ok : PabStatus::NotFound;
}

PabStatus CPabDatabase::hasSubcontainers(std::int64_t id, bool& fOut)
{
    // EXISTS gives one row in every case, so an unknown id answers false, not NotFound.
    auto q = m_db.Query("SELECT EXISTS(SELECT 1 FROM containers WHERE parent = ?)", id);
    if (int rc = StepRc(q); rc != SQLITE_ROW)
        return fail(rc);
    fOut = q->Int(0) != 0;
    return PabStatus::Ok;
}

PabStatus CPabDatabase::listEntryIds(std::int64_t container, std::vector<std::int64_t>& out)
{
    out.clear();
    // An unknown container gives an empty list and Ok.
    auto q = m_db.Query("SELECT id FROM entries WHERE container = ? ORDER BY id", container);
    int rc;
    while ((rc = StepRc(q)) == SQLITE_ROW)
        out.push_back(q->Int(0));
    return rc == SQLITE_DONE ? PabStatus::Ok : fail(rc);
}

PabStatus CPabDatabase::getEntry(std::int64_t id, SPabEntry& out)
{
    auto q
        = m_db.Query("SELECT id, container, kind, display_name, addrtype, email, comment, created, modified "
                     "FROM entries WHERE id = ?",
            id);
    int rc = StepRc(q);
    if (rc == SQLITE_DONE)
        return PabStatus::NotFound;
    if (rc != SQLITE_ROW)
        return fail(rc);
    // Built aside, so out is unchanged if reading the properties fails.
    SPabEntry e;
    e.id = q->Int(0);
    e.container = q->Int(1);
    e.kind = static_cast<PabKind>(q->Int(2));
    e.strDisplayName = q->Text(3);
    e.strAddrType = q->Text(4);
    e.strEmailAddress = q->Text(5);
    e.strComment = q->Text(6);
    e.ftCreated = q->Int(7);
    e.ftModified = q->Int(8);

    auto p = m_db.Query("SELECT tag, value FROM entry_props WHERE entry = ? ORDER BY tag", id);
    while ((rc = StepRc(p)) == SQLITE_ROW) {
        SPabProp prop;
        prop.ulPropTag = static_cast<std::uint32_t>(p->Int(0));
        // The tag's type, not the type SQLite stored, picks how the value is read. WriteProps
        // binds by what the variant holds, so callers must keep tag and value in agreement.
        switch (prop.ulPropTag & kTypeMask) {
        case kPtString8:
            prop.value = p->Text(1);
            break;
        case kPtBinary:
            prop.value = p->BlobCopy(1);
            break;
        // Types other than string and binary are kept as 64-bit integers.
        default:
            prop.value = p->Int(1);
            break;
        }
        e.props.push_back(std::move(prop));
    }
    if (rc != SQLITE_DONE)
        return fail(rc);
    out = std::move(e);
    return PabStatus::Ok;
}

namespace {

// Replaces the entry's whole set of properties: deletes all, then inserts those in e. It opens no
// transaction itself, so the caller must have one, or a failure halfway would lose the old values.
// Gives SQLITE_OK, not SQLITE_DONE, on success.
int WriteProps(Database& db, const SPabEntry& e)
{
    auto del = db.Query("DELETE FROM entry_props WHERE entry = ?", e.id);
    if (int rc = StepRc(del); rc != SQLITE_DONE)
        return rc;
    // With OR REPLACE a tag that appears twice in e.props keeps its last value; a plain INSERT
    // would fail on the primary key.
    auto ins = db.Query("INSERT OR REPLACE INTO entry_props(entry, tag, value) VALUES(?, ?, ?)");
    if (!ins.valid())
        return ins.Status().code;
    for (const SPabProp& prop : e.props) {
        // SQLite refuses to bind to a statement that has been stepped and not reset. All three
        // parameters are bound again each time, so nothing carries over from the previous
        // property.
        ins->Reset();
        ins->Bind(1, e.id).Bind(2, static_cast<std::int64_t>(prop.ulPropTag));
        if (const auto* pi = std::get_if<std::int64_t>(&prop.value))
            ins->Bind(3, *pi);
        else if (const auto* ps = std::get_if<std::string>(&prop.value))
            ins->BindText(3, *ps);
        else {
            const auto& bytes = std::get<std::vector<std::uint8_t>>(prop.value);
            ins->BindBlob(3, bytes);
        }
        if (int rc = StepRc(ins); rc != SQLITE_DONE)
            return rc;
    }
    return SQLITE_OK;
}

// Rules the table does not enforce, as its columns accept empty text. A mail user needs a name, an
// address type and an address; a distribution list needs only the name.
bool FitsKind(const SPabEntry& e)
{
    if (e.strDisplayName.empty())
        return false;
    if (e.kind == PabKind::MailUser)
        return !e.strAddrType.empty() && !e.strEmailAddress.empty();
    return e.kind == PabKind::DistList;
}

} // namespace

PabStatus CPabDatabase::createEntry(SPabEntry& e)
{
    if (!FitsKind(e))
        return PabStatus::Invalid;
    SPabContainer c;
    // Gives NotFound for a missing container, where the insert would fail on the foreign key.
    if (PabStatus st = getContainer(e.container, c); st != PabStatus::Ok)
        return st;
    Transaction tx(m_db);
    if (tx.Status().code != SQLITE_OK)
        return fail(tx.Status().code);
    std::int64_t now = PabNowFileTime();
    auto q = m_db.Query(
        "INSERT INTO entries(container, kind, display_name, addrtype, email, comment, created, modified) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
        e.container, static_cast<std::int64_t>(e.kind), e.strDisplayName, e.strAddrType, e.strEmailAddress,
        e.strComment, now, now);
    if (int rc = StepRc(q); rc != SQLITE_DONE)
        return fail(rc);
    std::int64_t id = m_db.LastInsertId();
    // WriteProps needs the new id, but e must not carry it before the commit succeeds, so a copy
    // does.
    SPabEntry stored = e;
    stored.id = id;
    if (int rc = WriteProps(m_db, stored); rc != SQLITE_OK)
        return fail(rc);
    if (int rc = tx.Commit().code; rc != SQLITE_OK)
        return fail(rc);
    e.id = id;
    e.ftCreated = e.ftModified = now;
    return PabStatus::Ok;
}

// e.props must hold the complete set, since properties missing from it are deleted. The container
// and the creation time are not written, so this does not move an entry.
PabStatus CPabDatabase::updateEntry(SPabEntry& e)
{
    if (!FitsKind(e))
        return PabStatus::Invalid;
    Transaction tx(m_db);
    if (tx.Status().code != SQLITE_OK)
        return fail(tx.Status().code);
    std::int64_t now = PabNowFileTime();
    // The kind is part of the condition, so a mail user cannot be turned into a list or back; a
    // wrong kind ends as NotFound.
    auto q = m_db.Query(
        "UPDATE entries SET display_name = ?, addrtype = ?, email = ?, comment = ?, modified = ? "
        "WHERE id = ? AND kind = ?",
        e.strDisplayName, e.strAddrType, e.strEmailAddress, e.strComment, now, e.id,
        static_cast<std::int64_t>(e.kind));
    if (int rc = StepRc(q); rc != SQLITE_DONE)
        return fail(rc);
    // Must come before WriteProps, which goes by id alone and would replace the properties of an
    // entry whose kind did not match.
    if (m_db.Changes() != 1)
        return PabStatus::NotFound;
    if (int rc = WriteProps(m_db, e); rc != SQLITE_OK)
        return fail(rc);
    if (int rc = tx.Commit().code; rc != SQLITE_OK)
        return fail(rc);
    e.ftModified = now;
    return PabStatus::Ok;
}

PabStatus CPabDatabase::deleteEntry(std::int64_t id)
{
    // The foreign keys remove its properties, its own member rows and its place in other lists.
    auto q = m_db.Query("DELETE FROM entries WHERE id = ?", id);
    if (int rc = StepRc(q); rc != SQLITE_DONE)
        return fail(rc);
    // Rows removed by a cascade are not counted, so the count is 1 even for an entry held by many
    // lists.
    return m_db.Changes() == 1 ? PabStatus::Ok : PabStatus::NotFound;
}

PabStatus CPabDatabase::listMembers(std::int64_t list, std::vector<SPabMember>& out)
{
    out.clear();
    auto q = m_db.Query(
        "SELECT position, local_entry, entryid FROM members WHERE list = ? ORDER BY position", list);
    int rc;
    while ((rc = StepRc(q)) == SQLITE_ROW) {
        SPabMember m;
        m.position = q->Int(0);
        // The table's CHECK lets exactly one of the two columns be set: a member is an entry of
        // this book or a foreign entry identifier.
        if (!q->IsNull(1))
            m.localEntry = q->Int(1);
        else
            m.entryId = q->BlobCopy(2);
        out.push_back(std::move(m));
    }
    return rc == SQLITE_DONE ? PabStatus::Ok : fail(rc);
}

// Whether the list `from` reaches `target` through local list members (breadth first, each list
// visited once, so a damaged file holding a cycle still ends).
PabStatus CPabDatabase::containsList(std::int64_t from, std::int64_t target, bool& fOut)
{
    fOut = false;
    std::set<std::int64_t> seen { from };
    std::vector<std::int64_t> todo { from };
    // Prepared once and bound again for each list. Kind 8 is a distribution list; mail users have
    // no members and need no visit.
    auto q = m_db.Query("SELECT m.local_entry FROM members m JOIN entries e ON e.id = m.local_entry "
                        "WHERE m.list = ? AND e.kind = 8");
    if (!q.valid())
        return fail(q.Status().code);
    while (!todo.empty()) {
        std::int64_t cur = todo.back();
        todo.pop_back();
        // Tested as a list is taken up, so from == target is true at once. If list 5 holds 7 and 7
        // holds 9, asking from 5 for 9 visits 5, 7 and 9 and gives true.
        if (cur == target) {
            fOut = true;
            return PabStatus::Ok;
        }
        q->Reset();
        q->Bind(1, cur);
        int rc;
        while ((rc = StepRc(q)) == SQLITE_ROW) {
            std::int64_t next = q->Int(0);
            // insert gives false in second for a list already seen, which keeps a list held by
            // several others from being queued twice.
            if (seen.insert(next).second)
                todo.push_back(next);
        }
        if (rc != SQLITE_DONE)
            return fail(rc);
    }
    return PabStatus::Ok;
}

PabStatus CPabDatabase::addMember(std::int64_t list, const SPabMember& m, std::int64_t& positionOut)
{
    SPabEntry owner;
    // Reads the whole entry, since both its existence and its kind matter: only a distribution
    // list can have members.
    if (PabStatus st = getEntry(list, owner); st != PabStatus::Ok)
        return st;
    if (owner.kind != PabKind::DistList)
        return PabStatus::Invalid;
    if (m.localEntry) {
        SPabEntry member;
        if (PabStatus st = getEntry(*m.localEntry, member); st != PabStatus::Ok)
            return st;
        if (member.kind == PabKind::DistList) {
            bool fCycle = false;
            // Asks whether the new member already leads to this list, because adding it would then
            // close a circle. A list added to itself is caught the same way.
            if (PabStatus st = containsList(*m.localEntry, list, fCycle); st != PabStatus::Ok)
                return st;
            if (fCycle)
                return PabStatus::Cycle;
        }
    } else if (m.entryId.empty()) {
        // A member from outside the book is known only by its entry identifier, so an empty one
        // would name nothing.
        return PabStatus::Invalid;
    }
    Transaction tx(m_db);
    if (tx.Status().code != SQLITE_OK)
        return fail(tx.Status().code);
    // An empty list gives 1, and positions 1, 2 and 5 give 6. Gaps are not filled, but the number
    // of a removed last member is given out again.
    auto next = m_db.Query("SELECT COALESCE(MAX(position), 0) + 1 FROM members WHERE list = ?", list);
    if (int rc = StepRc(next); rc != SQLITE_ROW)
        return fail(rc);
    std::int64_t pos = next->Int(0);
    static constexpr const char* kInsertMember
        = "INSERT INTO members(list, position, local_entry, entryid) VALUES(?, ?, ?, ?)";
    // nullptr leaves the other column NULL, as the table's CHECK requires. When m holds both, the
    // local entry wins.
    auto q = m.localEntry ? m_db.Query(kInsertMember, list, pos, *m.localEntry, nullptr)
                          : m_db.Query(kInsertMember, list, pos, nullptr, m.entryId);
    if (int rc = StepRc(q); rc != SQLITE_DONE)
        return fail(rc);
    // A new member counts as a change of the list itself, and its time is committed together with
    // the member.
    auto touch = m_db.Query("UPDATE entries SET modified = ? WHERE id = ?", PabNowFileTime(), list);
    if (int rc = StepRc(touch); rc != SQLITE_DONE)
        return fail(rc);
    if (int rc = tx.Commit().code; rc != SQLITE_OK)
        return fail(rc);
    positionOut = pos;
    return PabStatus::Ok;
}

PabStatus CPabDatabase::removeMember(std::int64_t list, std::int64_t position)
{
    // The other members keep their positions, so positions read earlier by listMembers still name
    // the same members.
    auto q = m_db.Query("DELETE FROM members WHERE list = ? AND position = ?", list, position);
    if (int rc = StepRc(q); rc != SQLITE_DONE)
        return fail(rc);
    return m_db.Changes() == 1 ? PabStatus::Ok : PabStatus::NotFound;
}

} // namespace tlv::mapi::abook
