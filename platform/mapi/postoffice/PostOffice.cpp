// The post office database: creation, checked opening, mailboxes and the per-mailbox queues.
#include "mapi/postoffice/PostOffice.h"

#include "mapi/detail/DomainName.h"
#include "ole/EnumTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <sys/stat.h>

namespace tlv::mapi::postoffice {

using tlv::mapi::sqlite::Statement;
using tlv::mapi::sqlite::Transaction;

// Keeps mailboxes, their owners and their message queues in one SQLite file that several processes
// may use at once. Create and Open hand out an object only after the file is made or checked, and
// the other methods work on its connection. A message goes in through Enqueue, is claimed by
// ClaimNext under this object's token, and leaves through Dequeue or goes back through
// ReleaseClaim. Changes that take several statements run in one transaction and look again at what
// they depend on inside it. SQLite errors pass through Failure, which turns them into a PoStatus.
const char* PoErrorName(PoError e)
{
    // Indexed by the enum's value, so the names must stay in the order of PoError; a new error
    // needs its name at the same place.
    static constexpr const char* kNames[] = { "none", "missing", "exists", "locked", "newer", "corrupt",
        "not a post office", "read-only", "i/o", "invalid name", "not found", "collision", "owned" };
    return EnumTableEntry<PoError::Owned>(kNames, e, "unknown");
}

namespace {

// Create writes this number into the file's header and Open compares it, which tells a post office
// from another program's SQLite file.
constexpr int kApplicationId = kPostOfficeApplicationId;

// The schema of version 1; the migration steps below take it to the current version, in new files
// as in old ones.
const char* const kSchema = R"sql(
CREATE TABLE post_office(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    uid BLOB NOT NULL,
    name TEXT NOT NULL,
    domain TEXT NOT NULL,
    created INTEGER NOT NULL);
CREATE TABLE mailbox(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    display_name TEXT NOT NULL,
    created INTEGER NOT NULL,
    enabled INTEGER NOT NULL DEFAULT 1);
CREATE TABLE queue(
    id INTEGER PRIMARY KEY,
    mailbox_id INTEGER NOT NULL REFERENCES mailbox(id),
    submission_id BLOB NOT NULL,
    queued INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    data BLOB NOT NULL,
    UNIQUE (mailbox_id, submission_id));
CREATE INDEX queue_by_mailbox ON queue(mailbox_id, attempts, id);
CREATE TABLE collected(
    mailbox_id INTEGER NOT NULL REFERENCES mailbox(id),
    submission_id BLOB NOT NULL,
    collected INTEGER NOT NULL,
    PRIMARY KEY (mailbox_id, submission_id));
CREATE INDEX collected_by_time ON collected(collected);
)sql";

// Version 2: the profile each mailbox belongs to.
int MigrateMailboxOwners(tlv::mapi::sqlite::Database& db)
{
    // With mailbox_id as the primary key a mailbox has at most one owner row, which is what lets
    // ClaimMailbox replace the owner with a single INSERT OR REPLACE.
    return db
        .Exec(R"sql(
CREATE TABLE mailbox_owner(
    mailbox_id INTEGER PRIMARY KEY REFERENCES mailbox(id),
    owner_id TEXT NOT NULL,
    profile_name TEXT NOT NULL,
    user_name TEXT NOT NULL,
    host TEXT NOT NULL,
    profiles_file TEXT NOT NULL,
    since INTEGER NOT NULL);
)sql")
        .code;
}

// Queue ids are never reused (a slow collector must not remove a newer message that got the id of
// one it collected), and an entry carries the claim of the collector working on it.
int MigrateQueueClaims(tlv::mapi::sqlite::Database& db)
{
    // SQLite cannot add AUTOINCREMENT to an existing table, so the rows move to a new one with
    // their ids kept. The claim columns are not copied and start as NULL, which means unclaimed.
    // Dropping the old table drops its index too, so the index is made again at the end.
    return db
        .Exec(R"sql(
CREATE TABLE queue_v2(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    mailbox_id INTEGER NOT NULL REFERENCES mailbox(id),
    submission_id BLOB NOT NULL,
    queued INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    data BLOB NOT NULL,
    claim_host TEXT,
    claim_boot TEXT,
    claim_pid INTEGER,
    claim_start INTEGER,
    claim_token BLOB,
    claimed INTEGER,
    store_seq INTEGER,
    UNIQUE (mailbox_id, submission_id));
INSERT INTO queue_v2(id, mailbox_id, submission_id, queued, attempts, data)
    SELECT id, mailbox_id, submission_id, queued, attempts, data FROM queue;
DROP TABLE queue;
ALTER TABLE queue_v2 RENAME TO queue;
CREATE INDEX queue_by_mailbox ON queue(mailbox_id, attempts, id);
)sql")
        .code;
}

// The steps from one schema to the next, in order: a file of version v runs every step whose
// toVersion is above v, all in one transaction with the new user_version.
struct SMigration {
    // Several steps may share a number: a file of version 1 runs both steps to 2, a file of
    // version 2 runs neither.
    int toVersion;
    int (*step)(tlv::mapi::sqlite::Database& db);
};
// RunMigrations goes through the table from top to bottom, so a step may rely on those above it
// and a new one belongs at the end.
const SMigration s_aMigrations[] = {
    { 2, MigrateMailboxOwners },
    { 2, MigrateQueueClaims },
};

// Runs the steps a file of fromVersion needs and records the current version; inside the
// caller's transaction.
int RunMigrations(tlv::mapi::sqlite::Database& db, int fromVersion)
{
    // The first failing step ends the run with its code; the caller then returns without
    // committing, so no half-migrated schema is recorded.
    for (const SMigration& m : s_aMigrations)
        if (m.toVersion > fromVersion)
            if (int rc = m.step(db); rc != SQLITE_OK)
                return rc;
    return db.Exec(("PRAGMA user_version=" + std::to_string(kPostOfficeSchemaVersion)).c_str()).code;
}

// How long a collected submission id is remembered, so that a submission repeated after a crash
// is not delivered again.
constexpr std::int64_t kCollectedMemorySeconds = 60 * 24 * 3600;

// Wall-clock seconds since 1970, the unit of the time columns here: created, since, queued,
// collected and claimed.
std::int64_t Now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// SQLite's result codes as every SQLite provider classifies them, in the post office's terms.
PoError Classify(int rc)
{
    using tlv::mapi::sqlite::DbError; // the table follows its order
    // Indexed by DbError, so an entry added there needs one here at the same place. Kinds for
    // which the post office has no error of its own become Io.
    static constexpr PoError kErrors[] = { PoError::None, PoError::Io, PoError::Missing, PoError::Locked,
        PoError::NotAPostOffice, PoError::Io, PoError::Corrupt, PoError::Io, PoError::Io, PoError::ReadOnly,
        PoError::Collision, PoError::Io, PoError::Io, PoError::Io };
    return EnumTableEntry<DbError::Other>(kErrors, tlv::mapi::sqlite::ClassifySqliteCode(rc), PoError::Io);
}

// A directory at the path, or a path that cannot be examined, counts as no file. stat follows
// links, so a link to a regular file counts as one.
bool FileExists(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MakeDirs(const std::string& path)
{
    if (path.empty())
        return false;
    std::string cur;
    size_t pos = 0;
    // Makes the folders from the top down by cutting the path at each slash: "/a/b" gives "/a",
    // then, with no slash left, the whole "/a/b". The search starts at pos + 1, which passes over
    // a leading slash.
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        cur = path.substr(0, pos);
        if (cur.empty())
            continue;
        // An existing folder on the way is no failure. New ones are open to the user alone.
        if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the end result is
    // checked to be a folder.
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

PoUid NewUid()
{
    std::random_device rd;
    PoUid uid {};
    for (auto& b : uid)
        b = static_cast<std::uint8_t>(rd());
    return uid;
}

// Spelled out in ASCII ranges so that the answer does not depend on the locale; bytes of non-ASCII
// letters are refused.
bool IsAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

// The name becomes the part of the mail address before the @, hence the rules on dots: "a.b-c"
// passes, while ".a", "a." and "a..b" do not. The length is 1 to 64 characters.
bool IsValidMailboxName(const std::string& name)
{
    if (name.empty() || name.size() > 64 || !IsAlnum(name.front()) || name.back() == '.')
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (!IsAlnum(c) && c != '.' && c != '-' && c != '_')
            return false;
        if (c == '.' && i + 1 < name.size() && name[i + 1] == '.')
            return false;
    }
    return true;
}

bool IsValidDomain(const std::string& domain)
{
    return tlv::mapi::detail::IsValidDomainName(domain);
}

// The limit of 256 counts bytes, not characters, so a name in UTF-8 with multi-byte letters
// reaches it sooner.
bool IsValidDisplayName(const std::string& name)
{
    if (name.empty() || name.size() > 256)
        return false;
    // The loop variable is unsigned on purpose: with a signed char the UTF-8 bytes from 0x80 up
    // would be negative and fail the test for control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

CPostOffice::~CPostOffice() = default;

std::string CPostOffice::DefaultFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules demand; the folder
    // under HOME is used then, as when the variable is unset.
    if (data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.local/share";
    }
    return base + "/telvane/postoffice";
}

std::string CPostOffice::DatabasePath(const std::string& folder)
{
    return folder + "/" + kPostOfficeFileName;
}

// Builds the status for a call that did not give what was needed. It reads the connection's latest
// error text, so it must run before another statement on the same connection replaces that text.
PoStatus CPostOffice::Failure(int rc, const std::string& what) const
{
    PoStatus st { Classify(rc), what };
    // A caller may get here with SQLITE_OK, for example when a query ended without the row it must
    // have. PoError::None would read as success, so it becomes Io.
    if (st.error == PoError::None)
        st.error = PoError::Io;
    st.text += " (" + m_strFolder + "): ";
    // Without a connection there is no text to ask it for, and the general text for the code is
    // used.
    st.text += m_db.handle() ? m_db.ErrorText() : sqlite3_errstr(rc);
    return st;
}

PoStatus CPostOffice::OpenDb(const std::string& folder, bool fCreate, const SOpenOptions& options)
{
    // Set before the file is opened, because Failure puts the folder into its message.
    m_strFolder = folder;
    // Without fCreate a missing file is an error instead of a new empty database.
    int rc = m_db.Open(DatabasePath(folder),
                     fCreate ? sqlite::OpenMode::SharedOrCreate : sqlite::OpenMode::Shared)
                 .code;
    if (rc != SQLITE_OK)
        return Failure(rc, "The post office cannot be opened");
    // Lets statements wait for a lock held by another process for up to this time before they fail
    // as locked.
    sqlite3_busy_timeout(m_db.handle(), options.busyTimeoutMs);
    return {};
}

void CPostOffice::SetBusyTimeout(int ms)
{
    // SQLite keeps one busy handler per connection, so this replaces the wait set when the file
    // was opened.
    sqlite3_busy_timeout(m_db.handle(), ms);
}

PoStatus CPostOffice::Create(const std::string& folder, const std::string& name, const std::string& domain,
    std::unique_ptr<CPostOffice>& po, const SOpenOptions& options)
{
    // Emptied first and set as the last step, so a failed call leaves the caller without an
    // object.
    po.reset();
    if (!IsValidDisplayName(name))
        return { PoError::InvalidName, "The post office name \"" + name + "\" is not allowed." };
    if (!IsValidDomain(domain))
        return { PoError::InvalidName, "The mail domain \"" + domain + "\" is not allowed." };
    // An early answer for the common case; the check that decides is the one inside the
    // transaction below.
    if (FileExists(DatabasePath(folder)))
        return { PoError::Exists, "A post office exists already in " + folder + "." };
    if (!MakeDirs(folder))
        return { PoError::ReadOnly, "The post office folder " + folder + " cannot be made." };

    std::unique_ptr<CPostOffice> p(new CPostOffice);
    if (PoStatus st = p->OpenDb(folder, true, options); !st)
        return st;
    // Both settings must come before the transaction: SQLite does not change the journal mode or
    // the synchronous level inside one. WAL stays set in the file, while synchronous belongs to
    // the connection, so Open sets it again. FULL with WAL syncs the log at each commit.
    int rc = p->m_db.Exec("PRAGMA journal_mode=WAL").code;
    if (rc == SQLITE_OK)
        rc = p->m_db.Exec("PRAGMA synchronous=FULL").code;
    if (rc != SQLITE_OK)
        return p->Failure(rc, "The post office cannot be made");
    {
        Transaction tx(p->m_db);
        if (!tx.Status().ok())
            return p->Failure(tx.Status().code, "The post office cannot be made");
        // Another process may have made it between the check above and the lock.
        {
            // A database without tables has no rows in sqlite_master, so a count other than 0
            // means that someone else got here first. The inner block ends the query before the
            // schema is written.
            auto count = p->m_db.Query("SELECT count(*) FROM sqlite_master");
            if (count.Step() && count->Int(0) != 0)
                return { PoError::Exists, "A post office exists already in " + folder + "." };
        }
        // The old schema first and then the same steps as for an old file, so that new and
        // upgraded files end up with the same tables. Tables, application id, version and identity
        // row are committed together, so another process does not see a half-made post office.
        rc = p->m_db.Exec(kSchema).code;
        if (rc == SQLITE_OK)
            rc = p->m_db.Exec(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str()).code;
        if (rc == SQLITE_OK)
            rc = RunMigrations(p->m_db, 1);
        if (rc != SQLITE_OK)
            return p->Failure(rc, "The post office cannot be made");
        // The table's CHECK (id = 1) allows a single row, so a post office has one identity for
        // good.
        PoUid uid = NewUid();
        auto ins = p->m_db.Query(
            "INSERT INTO post_office(id, uid, name, domain, created) VALUES (1, ?1, ?2, ?3, ?4)",
            std::vector<std::uint8_t>(uid.begin(), uid.end()), name, domain, Now());
        if (!ins.Run().ok())
            return p->Failure(ins.Status().code, "The post office cannot be made");
        if ((rc = tx.Commit().code) != SQLITE_OK)
            return p->Failure(rc, "The post office cannot be made");
    }
    p->m_strName = name;
    p->m_strDomain = domain;
    // Read back what was written, as Open does.
    auto sel = p->m_db.Query("SELECT uid FROM post_office WHERE id = 1");
    if (sel.Step()) {
        auto b = sel->Blob(0);
        // The size is tested before the copy because m_uid takes 16 bytes.
        if (b.size() == 16)
            std::copy(b.begin(), b.end(), p->m_uid.begin());
    }
    po = std::move(p);
    return {};
}

PoStatus CPostOffice::Open(
    const std::string& folder, std::unique_ptr<CPostOffice>& po, const SOpenOptions& options)
{
    po.reset();
    if (!FileExists(DatabasePath(folder)))
        return { PoError::Missing, "There is no post office in " + folder + "." };
    std::unique_ptr<CPostOffice> p(new CPostOffice);
    // The false matters: a file deleted since the check above is reported as a failure and not
    // made anew without tables.
    if (PoStatus st = p->OpenDb(folder, false, options); !st)
        return st;

    // Only reads until the file is known to be a healthy post office of this version.
    int appId = 0, version = 0;
    {
        auto q = p->m_db.Query("PRAGMA application_id");
        if (!q.Step())
            return p->Failure(q.Status().code, "The post office cannot be read");
        appId = static_cast<int>(q->Int(0));
    }
    {
        auto q = p->m_db.Query("PRAGMA user_version");
        if (!q.Step())
            return p->Failure(q.Status().code, "The post office cannot be read");
        version = static_cast<int>(q->Int(0));
    }
    // The id comes before the version, since user_version in another program's file follows that
    // program's own numbering.
    if (appId != kApplicationId)
        return { PoError::NotAPostOffice, "The file " + DatabasePath(folder) + " is not a post office." };
    if (version > kPostOfficeSchemaVersion)
        return { PoError::Newer,
            "The post office in " + folder + " was made by a newer version of Telvane (schema "
                + std::to_string(version) + ")." };
    // SQLite starts user_version at 0, and Create commits the id and the version together, so an
    // id without a version is not a finished post office.
    if (version < 1)
        return { PoError::Corrupt, "The post office in " + folder + " has no schema version." };
    // The shared check: damage refuses the file (and the connection), a failure to read is itself.
    if (tlv::mapi::sqlite::DbStatus check = p->m_db.QuickCheck(); !check) {
        // The check has failed at this point, so a code that classifies as None is reported as Io,
        // as Failure does.
        PoError kind = Classify(check.code);
        return { kind == PoError::None ? PoError::Io : kind,
            "The post office in " + folder + ": " + check.text };
    }
    {
        auto q = p->m_db.Query("SELECT uid, name, domain FROM post_office WHERE id = 1");
        // The query cannot even be prepared when the table or one of its columns is missing, which
        // in a file with our id means damage.
        if (!q.valid())
            return { PoError::Corrupt,
                "The post office in " + folder + " is damaged: " + p->m_db.ErrorText() };
        // Step gives false both for an error and for an empty result; the query's status tells a
        // read failure from a file without its identity row.
        if (!q.Step()) {
            if (!q.Status().ok())
                return p->Failure(q.Status().code, "The post office cannot be read");
            return { PoError::Corrupt, "The post office in " + folder + " has no identity." };
        }
        auto uid = q->Blob(0);
        if (uid.size() != 16)
            return { PoError::Corrupt, "The post office in " + folder + " has a damaged identity." };
        std::copy(uid.begin(), uid.end(), p->m_uid.begin());
        p->m_strName = q->Text(1);
        p->m_strDomain = q->Text(2);
    }
    // Neither setting is stored in the file, and SQLite leaves foreign keys unenforced by default.
    // Switching them on has no effect inside a transaction, so it is done before Upgrade begins
    // one.
    int rc = p->m_db.Exec("PRAGMA synchronous=FULL").code;
    if (rc == SQLITE_OK)
        rc = p->m_db.Exec("PRAGMA foreign_keys=ON").code;
    if (rc != SQLITE_OK)
        return p->Failure(rc, "The post office cannot be opened");
    // The upgrade is the first write to the tables and comes after the checks, so a damaged or
    // foreign file is refused unchanged.
    if (version < kPostOfficeSchemaVersion)
        if (PoStatus st = p->Upgrade(); !st)
            return st;
    po = std::move(p);
    return {};
}

PoStatus CPostOffice::Upgrade()
{
    Transaction tx(m_db);
    if (!tx.Status().ok())
        return Failure(tx.Status().code, "The post office cannot be upgraded");
    // Another process may have upgraded it since the version was read.
    int version = 0;
    {
        // The version Open read may be stale by now. Running the steps again on an upgraded file
        // would fail at CREATE TABLE mailbox_owner, so the version is read anew inside the
        // transaction and that value picks the steps.
        auto q = m_db.Query("PRAGMA user_version");
        if (!q.Step())
            return Failure(q.Status().code, "The post office cannot be upgraded");
        version = static_cast<int>(q->Int(0));
    }
    // Nothing was written, so leaving without a commit loses nothing.
    if (version >= kPostOfficeSchemaVersion)
        return {};
    if (int rc = RunMigrations(m_db, version); rc != SQLITE_OK)
        return Failure(rc, "The post office cannot be upgraded");
    if (int rc = tx.Commit().code; rc != SQLITE_OK)
        return Failure(rc, "The post office cannot be upgraded");
    return {};
}

PoStatus CPostOffice::OpenOrCreate(const std::string& folder, const std::string& name,
    const std::string& domain, std::unique_ptr<CPostOffice>& po, const SOpenOptions& options)
{
    // Only a missing file leads to Create; a locked, damaged or newer one is reported as it is.
    // For an existing post office the name and domain given here are not used.
    PoStatus st = Open(folder, po, options);
    if (st.error != PoError::Missing)
        return st;
    st = Create(folder, name, domain, po, options);
    if (st.error == PoError::Exists) // made by another process meanwhile
        return Open(folder, po, options);
    return st;
}

namespace {

// The indexes follow the order of kMailboxColumns, so the two must change together. The address is
// put together from name and domain on reading and is not stored, so it follows a rename.
void ReadMailbox(const Statement& q, const std::string& domain, SMailboxInfo& out)
{
    out.id = q.Int(0);
    out.name = q.Text(1);
    out.displayName = q.Text(2);
    out.created = q.Int(3);
    out.enabled = q.Int(4) != 0;
    out.address = out.name + "@" + domain;
}

// Ends in a blank because each user appends its own WHERE or ORDER BY.
constexpr const char* kMailboxColumns = "SELECT id, name, display_name, created, enabled FROM mailbox ";

} // namespace

PoStatus CPostOffice::AddMailbox(const std::string& name, const std::string& displayName, SMailboxInfo* out)
{
    if (!IsValidMailboxName(name))
        return { PoError::InvalidName, "The mailbox name \"" + name + "\" is not allowed." };
    if (!IsValidDisplayName(displayName))
        return { PoError::InvalidName, "The display name \"" + displayName + "\" is not allowed." };
    Transaction tx(m_db);
    if (!tx.Status().ok())
        return Failure(tx.Status().code, "The mailbox cannot be added");
    SMailboxInfo existing;
    // The name column compares without regard to ASCII case, so "Anna" collides with "anna". The
    // UNIQUE rule would refuse the insert as well; looking first allows a message with the name as
    // it is stored.
    if (FindMailbox(name, existing))
        return { PoError::Collision, "A mailbox named \"" + existing.name + "\" exists already." };
    auto ins
        = m_db.Prepare("INSERT INTO mailbox(name, display_name, created, enabled) VALUES (?1, ?2, ?3, 1)");
    std::int64_t created = Now();
    ins->BindText(1, name).BindText(2, displayName).Bind(3, created);
    if (!ins->Run().ok())
        return Failure(ins->Status().code, "The mailbox cannot be added");
    // Read before another insert on this connection can change it.
    std::int64_t id = m_db.LastInsertId();
    if (int rc = tx.Commit().code; rc != SQLITE_OK)
        return Failure(rc, "The mailbox cannot be added");
    // Filled after the commit from the values just written, so no second read is needed and a
    // failed call leaves out as it was.
    if (out)
        *out = SMailboxInfo { id, name, displayName, name + "@" + m_strDomain, created, true };
    return {};
}

PoStatus CPostOffice::RenameMailbox(const std::string& name, const std::string& newName)
{
    if (!IsValidMailboxName(newName))
        return { PoError::InvalidName, "The mailbox name \"" + newName + "\" is not allowed." };
    Transaction tx(m_db);
    if (!tx.Status().ok())
        return Failure(tx.Status().code, "The mailbox cannot be renamed");
    SMailboxInfo mb, other;
    if (PoStatus st = FindMailbox(name, mb); !st)
        return st;
    // The comparison of ids allows a change of case alone: renaming "anna" to "Anna" finds the
    // mailbox itself under the new name. A different mailbox with that name is a collision.
    if (FindMailbox(newName, other) && other.id != mb.id)
        return { PoError::Collision, "A mailbox named \"" + other.name + "\" exists already." };
    // Queue entries, collected ids and the owner refer to the mailbox by id, so they stay with it
    // under the new name.
    auto upd = m_db.Query("UPDATE mailbox SET name = ?1 WHERE id = ?2", newName, mb.id);
    if (!upd.Run().ok())
        return Failure(upd.Status().code, "The mailbox cannot be renamed");
    if (int rc = tx.Commit().code; rc != SQLITE_OK)
        return Failure(rc, "The mailbox cannot be renamed");
    return {};
}

PoStatus CPostOffice::SetMailboxDisplayName(const std::string& name, const std::string& displayName)
{
    if (!IsValidDisplayName(displayName))
        return { PoError::InvalidName, "The display name \"" + displayName + "\" is not allowed." };
    // A single statement is a transaction of its own in SQLite, so none is opened here.
    auto upd = m_db.Query("UPDATE mailbox SET display_name = ?1 WHERE name = ?2", displayName, name);
    if (!upd.Run().ok())
        return Failure(upd.Status().code, "The mailbox cannot be changed");
    // SQLite counts the rows matched, even when the new value equals the old one, so 0 means that
    // no mailbox has this name.
    if (m_db.Changes() == 0)
        return { PoError::NotFound, "There is no mailbox named \"" + name + "\"." };
    return {};
}

PoStatus CPostOffice::SetMailboxEnabled(const std::string& name, bool fEnabled)
{
    // Sets the flag that ReadMailbox reports and leaves the queue alone; messages already queued
    // stay there.
    auto upd = m_db.Query(
        "UPDATE mailbox SET enabled = ?1 WHERE name = ?2", std::int64_t { fEnabled ? 1 : 0 }, name);
    if (!upd.Run().ok())
        return Failure(upd.Status().code, "The mailbox cannot be changed");
    if (m_db.Changes() == 0)
        return { PoError::NotFound, "There is no mailbox named \"" + name + "\"." };
    return {};
}

PoStatus CPostOffice::ListMailboxes(std::vector<SMailboxInfo>& mailboxes)
{
    mailboxes.clear();
    auto q = m_db.Prepare(std::string(kMailboxColumns) + "ORDER BY name COLLATE NOCASE");
    while (q->Step()) {
        mailboxes.emplace_back();
        ReadMailbox(*q, m_strDomain, mailboxes.back());
    }
    // The loop ends in the same way after the last row and on an error. A partial list is dropped
    // so that it cannot pass for the whole.
    if (!q->Status().ok()) {
        mailboxes.clear();
        return Failure(q->Status().code, "The mailboxes cannot be read");
    }
    return {};
}

PoStatus CPostOffice::FindMailbox(const std::string& name, SMailboxInfo& out)
{
    // The column's NOCASE collation applies to this comparison, so the name is found in whatever
    // ASCII case it is given; out receives the stored spelling. It is left untouched when nothing
    // is found.
    auto q = m_db.Prepare(std::string(kMailboxColumns) + "WHERE name = ?1");
    q->BindText(1, name);
    if (q->Step()) {
        ReadMailbox(*q, m_strDomain, out);
        return {};
    }
    if (!q->Status().ok())
        return Failure(q->Status().code, "The mailboxes cannot be read");
    return { PoError::NotFound, "There is no mailbox named \"" + name + "\"." };
}

// Finds a mailbox by the id that queue entries carry, which stays the same when the mailbox is
// renamed.
PoStatus CPostOffice::FindMailboxById(std::int64_t id, SMailboxInfo& out)
{
    auto q = m_db.Prepare(std::string(kMailboxColumns) + "WHERE id = ?1");
    q->Bind(1, id);
    if (q->Step()) {
        ReadMailbox(*q, m_strDomain, out);
        return {};
    }
    if (!q->Status().ok())
        return Failure(q->Status().code, "The mailboxes cannot be read");
    return { PoError::NotFound, "There is no mailbox number " + std::to_string(id) + "." };
}

namespace {

// The indexes follow the order of kOwnerColumns.
void ReadOwner(const Statement& q, SMailboxOwner& out)
{
    out.ownerId = q.Text(0);
    out.profileName = q.Text(1);
    out.userName = q.Text(2);
    out.host = q.Text(3);
    out.profilesFile = q.Text(4);
    out.since = q.Int(5);
}

// Joined through the mailbox so that the owner can be asked for by name, in whatever case. An
// unowned mailbox and an unknown name both give no row.
constexpr const char* kOwnerColumns
    = "SELECT o.owner_id, o.profile_name, o.user_name, o.host, o.profiles_file, o.since "
      "FROM mailbox_owner o JOIN mailbox m ON m.id = o.mailbox_id "
      "WHERE m.name = ?1";

} // namespace

PoStatus CPostOffice::FindMailboxOwner(const std::string& mailbox, SMailboxOwner& out)
{
    auto q = m_db.Prepare(kOwnerColumns);
    q->BindText(1, mailbox);
    if (q->Step()) {
        ReadOwner(*q, out);
        return {};
    }
    if (!q->Status().ok())
        return Failure(q->Status().code, "The owner of the mailbox cannot be read");
    // This does not tell whether the mailbox exists; a caller who needs to know asks FindMailbox
    // first, as ClaimMailbox does.
    return { PoError::NotFound, "No profile owns the mailbox \"" + mailbox + "\"." };
}

PoStatus CPostOffice::ClaimMailbox(
    const std::string& mailbox, const SMailboxOwner& owner, bool fTakeOver, SMailboxOwner* previous)
{
    // Owners are told apart by this id alone, so two profiles with empty ids would pass for the
    // same owner below.
    if (owner.ownerId.empty())
        return { PoError::InvalidName, "A mailbox cannot be claimed without an owner." };
    Transaction tx(m_db);
    if (!tx.Status().ok())
        return Failure(tx.Status().code, "The mailbox cannot be claimed");
    SMailboxInfo box;
    if (PoStatus st = FindMailbox(mailbox, box); !st)
        return st;
    SMailboxOwner current;
    PoStatus found = FindMailboxOwner(mailbox, current);
    // NotFound is the ordinary case of a mailbox without an owner; other errors end the claim,
    // because the owner is then unknown.
    if (!found && found.error != PoError::NotFound)
        return found;
    // The present owner is reported both when the claim is refused and when it is taken over, so
    // the caller can name the profile concerned. A claim by the same owner skips this.
    if (found && current.ownerId != owner.ownerId) {
        if (previous)
            *previous = current;
        if (!fTakeOver)
            return { PoError::Owned,
                "The mailbox " + box.address + " belongs to profile \"" + current.profileName + "\" of "
                    + current.userName + "@" + current.host + "." };
    }
    // Replaces the row as a whole, which also refreshes the profile name, user, host and file of
    // an owner who claims again. The since value survives that: an owner since 1000 who claims
    // again at 2000 keeps 1000, while one who takes over gets 2000.
    auto put = m_db.Query("INSERT OR REPLACE INTO mailbox_owner(mailbox_id, owner_id, profile_name, "
                          "user_name, host, profiles_file, since) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        box.id, owner.ownerId, owner.profileName, owner.userName, owner.host, owner.profilesFile,
        found && current.ownerId == owner.ownerId ? current.since : Now());
    if (!put.Run().ok())
        return Failure(put.Status().code, "The mailbox cannot be claimed");
    if (int rc = tx.Commit().code; rc != SQLITE_OK)
        return Failure(rc, "The mailbox cannot be claimed");
    return {};
}

PoStatus CPostOffice::ReleaseMailbox(const std::string& mailbox, const std::string& ownerId)
{
    // The arguments bind by number, so mailbox is ?1 although it stands second in the text. A
    // mailbox that belongs to someone else matches no row and is left alone; the call still
    // succeeds.
    auto del = m_db.Query("DELETE FROM mailbox_owner WHERE owner_id = ?2 AND mailbox_id = "
                          "(SELECT id FROM mailbox WHERE name = ?1)",
        mailbox, ownerId);
    if (!del.Run().ok())
        return Failure(del.Status().code, "The mailbox cannot be released");
    return {};
}

PoStatus CPostOffice::Enqueue(const std::vector<SDelivery>& deliveries)
{
    if (deliveries.empty())
        return {};
    // One transaction for the whole list: either the deliveries are queued together or none is, so
    // a sender may repeat the entire call after a failure.
    Transaction tx(m_db);
    if (!tx.Status().ok())
        return Failure(tx.Status().code, "The message cannot be queued");
    std::int64_t queued = Now();
    // OR IGNORE together with UNIQUE (mailbox_id, submission_id) passes over an entry still in the
    // queue, and NOT EXISTS one that was already collected. A repeated delivery therefore counts
    // as success.
    for (const SDelivery& d : deliveries) {
        // Neither queued twice nor queued again once collected.
        auto ins
            = m_db.Query("INSERT OR IGNORE INTO queue(mailbox_id, submission_id, queued, attempts, data) "
                         "SELECT ?1, ?2, ?3, 0, ?4 WHERE NOT EXISTS "
                         "(SELECT 1 FROM collected WHERE mailbox_id = ?1 AND submission_id = ?2)",
                d.mailboxId, d.submissionId, queued, d.data);
        if (!ins.Run().ok())
            return Failure(ins.Status().code, "The message cannot be queued");
    }
    // Old memories are cleared along with new mail, so the table needs no upkeep of its own. The
    // limit is 60 days or 5,184,000 seconds: at 1,700,000,000 the rows from before 1,694,816,000
    // go.
    auto prune = m_db.Query("DELETE FROM collected WHERE collected < ?1", queued - kCollectedMemorySeconds);
    if (!prune.Run().ok())
        return Failure(prune.Status().code, "The message cannot be queued");
    if (int rc = tx.Commit().code; rc != SQLITE_OK)
        return Failure(rc, "The message cannot be queued");
    return {};
}

// Reads without claiming, so entries that a collector is working on are included. Those with the
// fewest attempts come first and older ones before newer, the order in which ClaimNext takes them.
PoStatus CPostOffice::PeekQueue(std::int64_t mailboxId, size_t cMax, std::vector<SQueuedMessage>& messages)
{
    messages.clear();
    auto q = m_db.Query(
        "SELECT id, mailbox_id, submission_id, queued, attempts, data FROM queue WHERE mailbox_id = ?1 "
        "ORDER BY attempts, id LIMIT ?2",
        mailboxId, static_cast<std::int64_t>(cMax));
    while (q.Step()) {
        SQueuedMessage m;
        m.id = q->Int(0);
        m.mailboxId = q->Int(1);
        m.submissionId = q->BlobCopy(2);
        m.queued = q->Int(3);
        m.attempts = static_cast<int>(q->Int(4));
        m.data = q->BlobCopy(5);
        messages.push_back(std::move(m));
    }
    // As in ListMailboxes, an error in the middle leaves no partial result.
    if (!q.Status().ok()) {
        messages.clear();
        return Failure(q.Status().code, "The queue cannot be read");
    }
    return {};
}

// Takes the next message for this object in two looks: first at unclaimed entries, then at claimed
// ones whose claimer is gone. The claim is committed before the data is read, so the transaction
// stays short. Without a message the call still succeeds, and result says whether the queue had
// nothing to offer or the rest is in other hands.
PoStatus CPostOffice::ClaimNext(std::int64_t mailboxId, std::int64_t storeSeq, SQueuedMessage& message,
    ClaimResult& result, const std::vector<std::int64_t>& skip)
{
    auto skipped = [&skip](std::int64_t id) { return std::find(skip.begin(), skip.end(), id) != skip.end(); };
    result = ClaimResult::Empty;
    message = {};
    const SClaimer me = m_token.Claimer();
    const std::int64_t now = Now();
    struct Candidate {
        std::int64_t id = 0;
        int attempts = 0;
        std::int64_t storeSeq = 0;
    };
    std::optional<Candidate> chosen;
    {
        // An empty queue, the common case of a look at the mailbox, needs no write lock.
        auto any = m_db.Query("SELECT 1 FROM queue WHERE mailbox_id = ?1 LIMIT 1", mailboxId);
        if (!any.Step()) {
            if (!any.Status().ok())
                return Failure(any.Status().code, "The queue cannot be read");
            return {};
        }
    }
    Transaction tx(m_db);
    if (!tx.Status().ok())
        return Failure(tx.Status().code, "The queue cannot be changed");
    // Both queries below begin with id, attempts and store_seq, in this order. A store_seq not yet
    // set becomes 0.
    auto read = [](const Statement& q) {
        return Candidate { q.Int(0), static_cast<int>(q.Int(1)), q.IsNull(2) ? 0 : q.Int(2) };
    };
    {
        // The limit is enough to get past the skipped ids: with two of them, at least one of the
        // first three rows is not skipped, if there are three.
        auto q = m_db.Query("SELECT id, attempts, store_seq FROM queue WHERE mailbox_id = ?1 "
                            "AND claim_token IS NULL ORDER BY attempts, id LIMIT ?2",
            mailboxId, static_cast<std::int64_t>(skip.size() + 1));
        // The test of chosen comes first so that no further row is read once one is found.
        while (!chosen && q.Step())
            if (!skipped(q->Int(0)))
                chosen = read(*q);
        if (!q.Status().ok())
            return Failure(q.Status().code, "The queue cannot be read");
    }
    if (!chosen) {
        // Claimed ones: a claim of a claimer that is gone is void.
        auto q = m_db.Query(
            "SELECT id, attempts, store_seq, claim_host, claim_boot, claim_pid, claim_start, claim_token, "
            "claimed FROM queue WHERE mailbox_id = ?1 AND claim_token IS NOT NULL ORDER BY attempts, id",
            mailboxId);
        while (q.Step()) {
            // Set as soon as one claimed entry is seen, even one to be skipped. If the queue holds
            // nothing but unclaimed entries that the caller skips, result stays Empty.
            result = ClaimResult::AllClaimed;
            // Columns 3 to 7 fill the claimer's fields in order; column 8 is the time of the
            // claim, which ClaimerAlive gets along with the present time.
            SClaimer c { q->Text(3), q->Text(4), q->Int(5), q->Int(6), q->BlobCopy(7) };
            // This object's own claim is one whose removal failed: it is taken again.
            if (skipped(q->Int(0)))
                continue;
            if (c.token == m_token.Token() || !ClaimerAlive(c, q->Int(8), now)) {
                chosen = read(*q);
                break;
            }
        }
        if (!q.Status().ok())
            return Failure(q.Status().code, "The queue cannot be read");
    }
    // Nothing was changed, so the transaction may end without a commit.
    if (!chosen)
        return {};
    // The attempt is counted on claiming, not on failure, so a collector that dies at work has
    // used one and the message sorts behind those tried less often. store_seq keeps the first
    // positive value: after a claim with 42, a later one with 50 leaves 42.
    auto upd = m_db.Query(
        "UPDATE queue SET claim_host = ?2, claim_boot = ?3, claim_pid = ?4, claim_start = ?5, claim_token = "
        "?6, "
        "claimed = ?7, attempts = attempts + 1, "
        "store_seq = CASE WHEN store_seq IS NULL AND ?8 > 0 THEN ?8 ELSE store_seq END WHERE id = ?1",
        chosen->id, me.host, me.boot, me.pid, me.start, me.token, now, storeSeq);
    if (!upd.Run().ok())
        return Failure(upd.Status().code, "The queue cannot be changed");
    if (int rc = tx.Commit().code; rc != SQLITE_OK)
        return Failure(rc, "The queue cannot be changed");

    // The claim keeps the row as it is until this object lets it go.
    auto q = m_db.Prepare("SELECT mailbox_id, submission_id, queued, data FROM queue WHERE id = ?1");
    q->Bind(1, chosen->id);
    // The claimed row must be there, so a query that ends without an error and without a row is
    // reported as damage.
    if (!q->Step()) {
        PoStatus st
            = Failure(q->Status().ok() ? SQLITE_CORRUPT : q->Status().code, "The queue cannot be read");
        // The status is built above, before these two calls can replace the error text. The read
        // is ended first, and the claim is then given back so that the message does not stay tied
        // to this object.
        q->Reset();
        ReleaseClaim(chosen->id);
        return st;
    }
    message.id = chosen->id;
    message.mailboxId = q->Int(0);
    message.submissionId = q->BlobCopy(1);
    message.queued = q->Int(2);
    // Both values were read before the update, so they describe earlier claims: on a first claim
    // attempts is 0 and storeSeq is 0, even though the row now holds 1 and the number passed in.
    message.attempts = chosen->attempts;
    message.storeSeq = chosen->storeSeq;
    message.data = q->BlobCopy(3);
    result = ClaimResult::Claimed;
    return {};
}

PoStatus CPostOffice::ReleaseClaim(std::int64_t queueId)
{
    // The token in the condition keeps this from ending a claim that another collector has
    // meanwhile taken over. attempts and store_seq stay, so the next claimer sees them. If no row
    // matches, the call still succeeds.
    auto upd = m_db.Query("UPDATE queue SET claim_host = NULL, claim_boot = NULL, claim_pid = NULL, "
                          "claim_start = NULL, claim_token = NULL, claimed = NULL "
                          "WHERE id = ?1 AND claim_token = ?2",
        queueId, m_token.Token());
    if (!upd.Run().ok())
        return Failure(upd.Status().code, "The queue cannot be changed");
    return {};
}

PoStatus CPostOffice::Dequeue(std::int64_t queueId, bool* pfRemoved)
{
    if (pfRemoved)
        *pfRemoved = false;
    // Remembering the submission and removing the entry belong together: a removal without the
    // memory would let a repeated submission be delivered again.
    Transaction tx(m_db);
    if (!tx.Status().ok())
        return Failure(tx.Status().code, "The message cannot be removed from the queue");
    // Must run before the DELETE, because it takes the mailbox and submission ids from the queue
    // row. OR REPLACE renews the time if the submission is remembered already.
    auto keep
        = m_db.Query("INSERT OR REPLACE INTO collected(mailbox_id, submission_id, collected) "
                     "SELECT mailbox_id, submission_id, ?2 FROM queue WHERE id = ?1 AND claim_token = ?3",
            queueId, Now(), m_token.Token());
    if (!keep.Run().ok())
        return Failure(keep.Status().code, "The message cannot be removed from the queue");
    // The same token condition as above, so when the claim has passed to another collector neither
    // statement touches anything. The call then succeeds with pfRemoved false.
    auto del = m_db.Query("DELETE FROM queue WHERE id = ?1 AND claim_token = ?2", queueId, m_token.Token());
    if (!del.Run().ok())
        return Failure(del.Status().code, "The message cannot be removed from the queue");
    // Counts the rows of the latest statement, so it is read directly after the DELETE.
    bool removed = m_db.Changes() > 0;
    if (int rc = tx.Commit().code; rc != SQLITE_OK)
        return Failure(rc, "The message cannot be removed from the queue");
    // Reported after the commit, so true means that the removal is recorded in the database.
    if (pfRemoved)
        *pfRemoved = removed;
    return {};
}

PoStatus CPostOffice::QueueLength(std::int64_t mailboxId, std::int64_t& count)
{
    // Counts claimed entries as well as waiting ones.
    auto q = m_db.Query("SELECT count(*) FROM queue WHERE mailbox_id = ?1", mailboxId);
    // count(*) yields a row even for an empty queue, so a missing row is a failure and not a
    // length of 0.
    if (!q.Step())
        return Failure(q.Status().code, "The queue cannot be read");
    count = q->Int(0);
    return {};
}

} // namespace tlv::mapi::postoffice
