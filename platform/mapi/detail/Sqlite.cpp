// The SQLite connection, statement and transaction wrappers shared by the providers.
#include "mapi/detail/Sqlite.h"

#include "mapi/detail/PrivateFiles.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tlv::mapi::sqlite {

namespace {

// Installed on a damaged connection: statements that would change the file are refused when they
// are prepared (and cached ones are prepared again, which brings them here too).
int RefuseWrites(void*, int action, const char* arg1, const char* arg2, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        // A pragma with a value sets something; the checks take a count and only read.
        if (!arg2
            || (arg1 && (std::strcmp(arg1, "quick_check") == 0 || std::strcmp(arg1, "integrity_check") == 0)))
            return SQLITE_OK;
        return SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

bool IsCorrupt(int rc)
{
    return (rc & 0xFF) == SQLITE_CORRUPT;
}

} // namespace

// Wraps SQLite connections, prepared statements and transactions, and sorts result codes into
// DbError kinds. A caller opens a Database, gets a statement through Use or Prepare, binds, steps
// and reads columns; the StatementUse resets the statement when it goes out of scope. Statements
// refer back to their Database for error text, so it must outlive them. Failures come back as
// DbStatus values, and Transaction sends its control SQL through Database::Exec on the same
// connection.
DbError ClassifySqliteCode(int rc)
{
    // The low byte of an extended code is its primary code, so SQLITE_BUSY_SNAPSHOT (517 = 5 + 2 *
    // 256) lands on SQLITE_BUSY (5).
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return DbError::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::Busy;
    case SQLITE_CORRUPT:
        return DbError::Corrupt;
    case SQLITE_NOTADB:
        return DbError::NotAStore;
    case SQLITE_FULL:
        return DbError::DiskFull;
    case SQLITE_IOERR:
        // Needs the unmasked rc: SQLITE_IOERR_NOMEM (3082) has the low byte 10, the same as
        // SQLITE_IOERR.
        return (rc == SQLITE_IOERR_NOMEM) ? DbError::NoMemory : DbError::Io;
    case SQLITE_CANTOPEN:
        return DbError::CantOpen;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return DbError::ReadOnly;
    case SQLITE_CONSTRAINT:
        return DbError::Constraint;
    case SQLITE_NOMEM:
        return DbError::NoMemory;
    case SQLITE_TOOBIG:
        return DbError::TooBig;
    default:
        return DbError::Other;
    }
}

Statement::~Statement()
{
    // Finalizing the null handle of a failed prepare does nothing.
    sqlite3_finalize(m_stmt);
}

Statement& Statement::Bind(int index, std::int64_t value)
{
    // Without a statement the value is dropped and the chain carries on; the prepare error is
    // still in m_status for the caller to read.
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement& Statement::Bind(int index, double value)
{
    if (m_stmt)
        sqlite3_bind_double(m_stmt, index, value);
    return *this;
}

Statement& Statement::BindText(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so the view need not outlive
    // this call.
    if (m_stmt)
        sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::BindBlob(int index, std::span<const std::uint8_t> bytes)
{
    // A zero-length blob is still a blob, not NULL: SQLite needs a non-null pointer for that.
    static const std::uint8_t empty = 0;
    if (m_stmt)
        sqlite3_bind_blob64(
            m_stmt, index, bytes.empty() ? &empty : bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindZeroBlob(int index, std::int64_t size)
{
    if (m_stmt)
        sqlite3_bind_zeroblob64(m_stmt, index, static_cast<sqlite3_uint64>(size));
    return *this;
}

Statement& Statement::BindNull(int index)
{
    if (m_stmt)
        sqlite3_bind_null(m_stmt, index);
    return *this;
}

bool Statement::Step()
{
    if (!m_stmt)
        return false;
    if (!sqlite3_stmt_readonly(m_stmt)) {
        if (DbStatus check = m_db.CheckBeforeWrite(); !check) {
            m_status = check;
            return false;
        }
        if (m_db.damaged()) {
            m_status = m_db.DamageStatus();
            return false;
        }
    }
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        m_status = {};
    } else {
        m_db.NoteResult(rc);
        m_status = m_db.FromCode(rc, std::string("step of \"") + sqlite3_sql(m_stmt) + "\"");
    }
    return false;
}

// Rows are stepped over and discarded, so this suits statements run for their effect.
DbStatus Statement::Run()
{
    while (Step()) { }
    return m_status;
}

void Statement::Reset()
{
    if (!m_stmt)
        return;
    // Ends the run and releases the locks it held. The result is ignored because it only repeats
    // the error of the last step, and m_status is cleared below, so a caller must read Status()
    // before resetting.
    sqlite3_reset(m_stmt);
    // sqlite3_reset keeps the bindings; left in place, a parameter the next use does not bind
    // would carry the old value.
    sqlite3_clear_bindings(m_stmt);
    m_status = {};
}

int Statement::ColumnType(int col) const
{
    return sqlite3_column_type(m_stmt, col);
}
bool Statement::IsNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}
std::int64_t Statement::Int(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}
double Statement::Real(int col) const
{
    return sqlite3_column_double(m_stmt, col);
}

std::string Statement::Text(int col) const
{
    // The text call comes first because it may convert the value to UTF-8, and
    // sqlite3_column_bytes must count the converted form.
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    int n = sqlite3_column_bytes(m_stmt, col);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

std::span<const std::uint8_t> Statement::Blob(int col) const
{
    auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, col));
    int n = sqlite3_column_bytes(m_stmt, col);
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both give an
    // empty span; IsNull tells them apart.
    return p ? std::span<const std::uint8_t>(p, static_cast<size_t>(n)) : std::span<const std::uint8_t>();
}

std::vector<std::uint8_t> Statement::BlobCopy(int col) const
{
    auto bytes = Blob(col);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The body runs before m_owned is destroyed, so m_stmt is still alive here even when this use owns
// it. A moved-from or failed use has a null m_stmt and does nothing.
StatementUse::~StatementUse()
{
    if (m_stmt) {
        m_stmt->Reset();
        m_stmt->m_inUse = false;
    }
}

// A check on a connection of its own. Its verdict is taken on the owner's thread (the connection
// is not shared between threads) at the owner's next write once the check is done.
struct Database::PendingCheck {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false; // guarded by mutex; result is set before
    bool waitBeforeWriting = false; // a small file: its first write waits for the verdict
    sqlite3* connection = nullptr; // while the check runs, so that Close can interrupt it
    DbStatus result;
};

Database::Database() = default;

Database::~Database()
{
    Close();
}

DbStatus Database::Open(const std::string& path, OpenMode mode, const std::string& vfs)
{
    if (mode == OpenMode::Shared || mode == OpenMode::SharedOrCreate)
        return OpenShared(path, mode == OpenMode::SharedOrCreate);
    Close();
    struct stat st { };
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (mode == OpenMode::Existing && !exists)
        return { DbError::NotFound, "The store file " + path + " does not exist." };
    if (mode == OpenMode::CreateNew && exists)
        return { DbError::CantOpen, "The file " + path + " already exists." };
    if (exists && !S_ISREG(st.st_mode))
        return { DbError::CantOpen, path + " is not a file." };

    // A new file is made here, so that it is private from its first byte when it should be; an
    // empty file is an empty database to SQLite.
    bool fMade = false;
    if (mode == OpenMode::CreateNew && files::IsPrivate(path)) {
        std::error_code ec;
        if (!files::CreateFile(path, ec)) {
            if (ec == std::errc::file_exists)
                return { DbError::CantOpen, "The file " + path + " already exists." };
            return { ec == std::errc::no_space_on_device ? DbError::DiskFull : DbError::CantOpen,
                "The file " + path + " cannot be made: " + ec.message() };
        }
        fMade = true;
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (mode == OpenMode::CreateNew)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, vfs.empty() ? nullptr : vfs.c_str());
    if (rc != SQLITE_OK) {
        DbStatus status { ClassifySqliteCode(rc),
            "The store file " + path + " cannot be opened: " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
            rc };
        sqlite3_close(db);
        if (fMade)
            ::unlink(path.c_str());
        return status;
    }
    m_db = db;
    m_path = path;
    m_vfs = vfs;
    AfterOpen();
    // A second process holding the lock is waited for briefly; then the caller hears "busy".
    sqlite3_busy_timeout(m_db, 2000);
    return {};
}

void Database::AfterOpen()
{
    sqlite3_extended_result_codes(m_db, 1);
    files::TightenDatabase(m_path);
}

DbStatus Database::OpenShared(const std::string& path, bool fCreate)
{
    Close();
    m_path = path;
    m_vfs.clear();
    if (fCreate && files::IsPrivate(path)) {
        // Made private before SQLite writes to it; another process may have made it meanwhile.
        std::error_code ec;
        if (!files::CreateFile(path, ec) && ec != std::errc::file_exists) {
            int rc = ec == std::errc::no_space_on_device ? SQLITE_FULL : SQLITE_CANTOPEN;
            return { ClassifySqliteCode(rc), "The file " + path + " cannot be made: " + ec.message(), rc };
        }
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (fCreate ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The handle stays, as SQLite leaves it, so that ErrorText tells why.
        return { ClassifySqliteCode(rc), ErrorText(), rc };
    }
    AfterOpen();
    return {};
}

void Database::Close()
{
    if (m_check) {
        {
            std::lock_guard lock(m_check->mutex);
            if (m_check->connection)
                sqlite3_interrupt(m_check->connection);
        }
        m_check->thread.join();
        m_check.reset();
    }
    m_cache.clear();
    if (m_db && m_fDamaged) {
        // An empty log has nothing to move into the file: the usual close then removes it.
        struct stat wal { };
        if (::stat((m_path + "-wal").c_str(), &wal) != 0 || wal.st_size == 0)
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    }
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_fDamaged = false;
    std::lock_guard lock(m_damageMutex);
    m_strDamage.clear();
}

DbStatus Database::QuickCheck()
{
    // One problem is enough to refuse the file; the full list is the integrity check's business.
    auto q = Prepare("PRAGMA quick_check(1)");
    if (!q->Prepared()) {
        DbStatus s = q.Status();
        if (m_fDamaged)
            return DamageStatus();
        s.text = "The file " + m_path + " cannot be checked: " + s.text;
        return s;
    }
    if (!q->Step()) {
        DbStatus s = q->Status();
        if (IsCorrupt(s.code) || s.ok()) {
            MarkDamaged(s.ok() ? "the check gave no answer" : ErrorText());
            return DamageStatus();
        }
        s.text = "The file " + m_path + " cannot be checked: " + s.text;
        return s;
    }
    return CheckAnswer(q->Text(0));
}

DbStatus Database::CheckAnswer(const std::string& answer)
{
    if (answer == "ok")
        return {};
    // A page the check could not read is reported in its answer with SQLite's code: a disk that
    // fails to read is not a damaged file.
    static constexpr std::string_view kCode = "error code=";
    if (auto at = answer.find(kCode); at != std::string::npos) {
        int rc = std::atoi(answer.c_str() + at + kCode.size());
        DbError kind = ClassifySqliteCode(rc);
        if (kind != DbError::None && kind != DbError::Corrupt && kind != DbError::Other)
            return { kind, "The file " + m_path + " cannot be checked: " + answer, rc };
    }
    MarkDamaged(answer);
    return DamageStatus();
}

DbStatus Database::QuickCheckBeforeWriting(std::int64_t atOnceBytes, std::int64_t waitBytes)
{
    struct stat st { };
    if (m_check || ::stat(m_path.c_str(), &st) != 0 || st.st_size <= atOnceBytes)
        return m_check ? DbStatus {} : QuickCheck();
    m_check = std::make_unique<PendingCheck>();
    PendingCheck* check = m_check.get();
    check->waitBeforeWriting = st.st_size <= waitBytes;
    std::string path = m_path, vfs = m_vfs;
    check->thread = std::thread([check, path, vfs] {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
            vfs.empty() ? nullptr : vfs.c_str());
        DbStatus result;
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, 2000);
            {
                std::lock_guard lock(check->mutex);
                check->connection = db;
            }
            // The answer is read on the owner's thread, through the same rules as QuickCheck.
            sqlite3_stmt* q = nullptr;
            rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &q, nullptr);
            if (rc == SQLITE_OK) {
                rc = sqlite3_step(q);
                if (rc == SQLITE_ROW) {
                    const char* answer = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
                    result.text = answer ? answer : "";
                    rc = SQLITE_OK;
                }
            }
            if (rc != SQLITE_OK)
                result = { ClassifySqliteCode(rc), sqlite3_errmsg(db), rc };
            sqlite3_finalize(q);
            std::lock_guard lock(check->mutex);
            check->connection = nullptr;
        } else {
            result = { ClassifySqliteCode(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc };
        }
        sqlite3_close(db);
        std::lock_guard lock(check->mutex);
        check->result = std::move(result);
        check->done = true;
        check->finished.notify_all();
    });
    return {};
}

DbStatus Database::CheckBeforeWrite()
{
    if (!m_check)
        return {};
    {
        std::unique_lock lock(m_check->mutex);
        if (m_check->waitBeforeWriting)
            m_check->finished.wait(lock, [&] { return m_check->done; });
        if (!m_check->done)
            return {};
    }
    return AwaitCheck();
}

DbStatus Database::AwaitCheck()
{
    if (!m_check)
        return {};
    m_check->thread.join();
    DbStatus r = std::move(m_check->result);
    m_check.reset();
    // The check ran: its answer is "ok" or the first problem.
    if (r.ok())
        return CheckAnswer(r.text);
    if (IsCorrupt(r.code)) {
        MarkDamaged(r.text);
        return DamageStatus();
    }
    // Not checked (a disk error, a lock): checked again at once, on this connection.
    return QuickCheck();
}

DbStatus Database::DamageStatus() const
{
    std::lock_guard lock(m_damageMutex);
    return { DbError::Corrupt,
        "The file " + m_path + " is damaged (" + m_strDamage + "); nothing is written to it.",
        SQLITE_CORRUPT };
}

void Database::MarkDamaged(const std::string& what)
{
    if (!m_db)
        return;
    {
        std::lock_guard lock(m_damageMutex);
        if (m_fDamaged)
            return;
        m_strDamage = what.empty() ? std::string("damaged pages") : what;
        m_fDamaged = true;
    }
    // Closing must not checkpoint log frames into a damaged file either, nor may a commit.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_wal_autocheckpoint(m_db, 0);
    sqlite3_set_authorizer(m_db, RefuseWrites, nullptr);
}

void Database::NoteResult(int rc)
{
    if (IsCorrupt(rc))
        MarkDamaged(ErrorText());
}

DbStatus Database::Exec(const char* sql)
{
    // A commit writes what its transaction holds: not once the file is known to be damaged, also
    // when the verdict of the background check came in while the transaction was open. The
    // transaction is then rolled back.
    if ((m_check || m_fDamaged) && std::strncmp(sql, "COMMIT", 6) == 0) {
        DbStatus check = CheckBeforeWrite();
        if (check.ok() && m_fDamaged)
            check = DamageStatus();
        if (!check.ok()) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return check;
        }
    }
    char* err = nullptr;
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    if (rc == SQLITE_OK)
        return {};
    NoteResult(rc);
    DbStatus status { ClassifySqliteCode(rc), err ? err : sqlite3_errstr(rc), rc };
    sqlite3_free(err);
    if (m_fDamaged && (rc & 0xFF) == SQLITE_AUTH)
        return DamageStatus();
    return status;
}

StatementUse Database::Use(const char* sql)
{
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && !it->second->m_inUse) {
        it->second->m_inUse = true;
        return StatementUse(it->second.get());
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        NoteResult(rc);
        return StatementUse::Failed(FromCode(rc, std::string("prepare of \"") + sql + "\""));
    }
    auto owned = std::make_unique<Statement>(*this, stmt);
    if (it == m_cache.end()) {
        Statement* raw = owned.get();
        raw->m_inUse = true;
        m_cache.emplace(sql, std::move(owned));
        return StatementUse(raw);
    }
    // The cached one is busy in an outer use: this use gets its own statement.
    return StatementUse(std::move(owned));
}

StatementUse Database::Prepare(std::string_view sql)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        NoteResult(rc);
        return StatementUse(std::make_unique<Statement>(
            *this, nullptr, FromCode(rc, "prepare of \"" + std::string(sql) + "\"")));
    }
    return StatementUse(std::make_unique<Statement>(*this, stmt));
}

DbStatus Database::LastError(std::string_view context) const
{
    return FromCode(sqlite3_extended_errcode(m_db), context);
}

DbStatus Database::FromCode(int rc, std::string_view context) const
{
    DbStatus status { ClassifySqliteCode(rc), {}, rc };
    if (status.error == DbError::None)
        return status;
    if (m_fDamaged && (IsCorrupt(rc) || (rc & 0xFF) == SQLITE_AUTH))
        return DamageStatus();
    status.text = std::string(context) + ": " + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
    return status;
}

std::string Database::ErrorText() const
{
    return m_db ? sqlite3_errmsg(m_db) : "no database";
}

std::int64_t Database::LastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}
int Database::Changes() const
{
    return sqlite3_changes(m_db);
}

Transaction::Transaction(Database& db)
    : m_db(db)
    , m_fSavepoint(db.handle() && !sqlite3_get_autocommit(db.handle()))
{
    if (DbStatus check = m_db.CheckBeforeWrite(); !check) {
        m_status = check;
        return;
    }
    if (m_db.damaged()) {
        m_status = m_db.DamageStatus();
        return;
    }
    m_status = m_db.Exec(m_fSavepoint ? "SAVEPOINT tlv_tx" : "BEGIN IMMEDIATE");
    m_open = m_status.ok();
}

Transaction::~Transaction()
{
    // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so RELEASE must follow
    // to remove it.
    if (m_open)
        m_db.Exec(m_fSavepoint ? "ROLLBACK TO tlv_tx; RELEASE tlv_tx" : "ROLLBACK");
}

// If the start failed, its status is returned again; a second call after a successful commit gets
// "no transaction".
DbStatus Transaction::Commit()
{
    if (!m_open)
        return m_status.ok() ? DbStatus { DbError::Other, "no transaction" } : m_status;
    DbStatus status = m_db.Exec(m_fSavepoint ? "RELEASE tlv_tx" : "COMMIT");
    if (status.ok()) {
        m_open = false;
        return status;
    }
    // A failed COMMIT (disk full, I/O error while writing the log) may leave the transaction open;
    // the destructor then rolls it back so the store keeps what it held before.
    if (sqlite3_get_autocommit(m_db.handle()))
        m_open = false;
    return status;
}

} // namespace tlv::mapi::sqlite
