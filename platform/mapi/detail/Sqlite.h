// A thin RAII layer over SQLite's C API shared by the providers: a connection with a cache of
// statements prepared once, statements that take only bound parameters, and scoped transactions.
// Errors are classified into a few kinds, with SQLite's own text kept. A connection that meets a
// damaged file refuses every later write, and files under the user's own folders are kept private.
#pragma once

#include "ole/NonCopyable.h"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tlv::mapi::sqlite {

// What went wrong, in the terms the providers report to their callers.
enum class DbError {
    None,
    NotFound, // the file does not exist
    CantOpen, // the file exists but cannot be opened (permissions, a folder, ...)
    Busy, // another connection holds the lock beyond the wait
    NotAStore, // a file that is not a store of this program
    Newer, // a store written by a newer schema
    Corrupt, // a damaged database
    DiskFull, // no space left for a write
    Io, // an input/output error
    ReadOnly, // the file or folder cannot be written
    Constraint, // a uniqueness or reference rule of the schema
    NoMemory,
    TooBig, // a value beyond the store's limits
    Other,
};

struct DbStatus {
    DbError error = DbError::None;
    std::string text;
    int code = 0; // the SQLite result code behind the error, for callers with kinds of their own

    bool ok() const { return error == DbError::None; }
    explicit operator bool() const { return ok(); }
};

// Maps an SQLite result code (extended or primary) to the error kinds above.
DbError ClassifySqliteCode(int rc);

class Database;

// One prepared statement. Values enter only through the Bind* calls; SQL text is never built from
// values. Use through Database::Use, which resets the statement when the use ends.
class Statement : private tlv::NonCopyable {
public:
    // stmt is null when preparing failed; the statement then does nothing and reports prepared.
    Statement(Database& db, sqlite3_stmt* stmt, DbStatus prepared = {})
        : m_db(db)
        , m_stmt(stmt)
        , m_status(std::move(prepared))
    {
    }
    ~Statement();

    bool Prepared() const { return m_stmt != nullptr; }

    // Parameters are numbered from 1, as in SQLite.
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, double value);
    Statement& BindText(int index, std::string_view text);
    Statement& BindBlob(int index, std::span<const std::uint8_t> bytes);
    Statement& BindZeroBlob(int index, std::int64_t size);
    Statement& BindNull(int index);

    // Runs one step: true with a row ready, false when done or failed (see Status()).
    bool Step();
    // Steps until done; the status of the run.
    DbStatus Run();
    const DbStatus& Status() const { return m_status; }
    void Reset();

    int ColumnType(int col) const; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    bool IsNull(int col) const;
    std::int64_t Int(int col) const;
    double Real(int col) const;
    std::string Text(int col) const;
    std::span<const std::uint8_t> Blob(int col) const; // valid until the next step or reset
    std::vector<std::uint8_t> BlobCopy(int col) const;
    // The column as T: an integer type, bool, double, std::string (text), std::vector<std::uint8_t>
    // (bytes), or std::optional of one of them (empty for NULL).
    template<typename T> T Get(int col) const;

    // Binds the arguments to ?1, ?2, ... in order (see BindArg below).
    template<typename... Args> Statement& BindAll(const Args&... args)
    {
        int index = 0;
        (BindArg(*this, ++index, args), ...);
        return *this;
    }

private:
    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    DbStatus m_status;
    bool m_inUse = false;
    friend class Database;
    friend class StatementUse;
};

// The values a statement's arguments take: integers, doubles, text, bytes, NULL (nullptr or an
// empty std::optional). Other value types add a BindArg overload in their own namespace.
template<std::integral T> void BindArg(Statement& st, int index, T value)
{
    st.Bind(index, static_cast<std::int64_t>(value));
}
inline void BindArg(Statement& st, int index, double value)
{
    st.Bind(index, value);
}
inline void BindArg(Statement& st, int index, std::string_view text)
{
    st.BindText(index, text);
}
inline void BindArg(Statement& st, int index, const std::string& text)
{
    st.BindText(index, text);
}
inline void BindArg(Statement& st, int index, const char* text)
{
    st.BindText(index, text);
}
inline void BindArg(Statement& st, int index, std::span<const std::uint8_t> bytes)
{
    st.BindBlob(index, bytes);
}
inline void BindArg(Statement& st, int index, const std::vector<std::uint8_t>& bytes)
{
    st.BindBlob(index, bytes);
}
inline void BindArg(Statement& st, int index, std::nullptr_t)
{
    st.BindNull(index);
}
template<typename T> void BindArg(Statement& st, int index, const std::optional<T>& value)
{
    if (value)
        BindArg(st, index, *value);
    else
        st.BindNull(index);
}
// Bytes held in a std::string, bound as a blob rather than text.
struct BlobOf {
    std::span<const std::uint8_t> bytes;
    explicit BlobOf(std::string_view s)
        : bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size())
    {
    }
};
inline void BindArg(Statement& st, int index, const BlobOf& blob)
{
    st.BindBlob(index, blob.bytes);
}

template<typename T> T Statement::Get(int col) const
{
    if constexpr (std::is_same_v<T, bool>)
        return Int(col) != 0;
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(Int(col));
    else if constexpr (std::is_same_v<T, double>)
        return Real(col);
    else if constexpr (std::is_same_v<T, std::string>)
        return Text(col);
    else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>)
        return BlobCopy(col);
    else {
        static_assert(std::is_same_v<T, std::optional<typename T::value_type>>, "a column type");
        return IsNull(col) ? T {} : T { Get<typename T::value_type>(col) };
    }
}

// A use of a cached statement; resets it (and clears its bindings) when it ends, so a cached
// statement never keeps a read transaction open.
class StatementUse {
public:
    explicit StatementUse(Statement* stmt)
        : m_stmt(stmt)
    {
    }
    ~StatementUse();
    // A statement of its own, for a nested use of a text whose cached statement is busy.
    explicit StatementUse(std::unique_ptr<Statement> owned)
        : m_stmt(owned.get())
        , m_owned(std::move(owned))
    {
    }
    StatementUse(StatementUse&& other) noexcept
        : m_stmt(other.m_stmt)
        , m_owned(std::move(other.m_owned))
        , m_status(std::move(other.m_status))
    {
        other.m_stmt = nullptr;
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    // False when the statement could not be prepared (see Status()).
    bool valid() const { return m_stmt != nullptr; }
    Statement* operator->() { return m_stmt; }
    Statement& operator*() { return *m_stmt; }
    DbStatus Status() const { return m_stmt ? m_stmt->Status() : m_status; }
    // Step and Run of the statement; a statement that could not be prepared gives no row and
    // its Status().
    bool Step() { return m_stmt && m_stmt->Step(); }
    DbStatus Run() { return m_stmt ? m_stmt->Run() : m_status; }

    static StatementUse Failed(DbStatus status)
    {
        StatementUse use(nullptr);
        use.m_status = std::move(status);
        return use;
    }

private:
    Statement* m_stmt = nullptr;
    std::unique_ptr<Statement> m_owned;
    DbStatus m_status;
};

enum class OpenMode {
    Existing, // the file must exist (NotFound when missing)
    CreateNew, // the file must not exist yet
    // As SQLite opens a file, without the checks above, for a connection shared between threads;
    // the busy timeout is left to the caller. SharedOrCreate makes the file when missing.
    Shared,
    SharedOrCreate,
};

// One connection to one database file.
class Database : private tlv::NonCopyable {
public:
    Database();
    ~Database();

    // Opens the file in one of the modes above. vfs names an SQLite VFS (tests use a fault-injecting
    // one); empty is the default.
    DbStatus Open(const std::string& path, OpenMode mode, const std::string& vfs = {});
    // Every mode makes a new file under the user's own folders 0600 and tighten an existing one, its
    // journal files and its folders there (PrivateFiles.h); files elsewhere keep their permissions.
    void Close();
    bool isOpen() const { return m_db != nullptr; }
    // The file as it was given to Open.
    const std::string& path() const { return m_path; }

    // Damage. PRAGMA quick_check over the whole file: Corrupt, with the file named, when it finds a
    // problem (the connection is then damaged); a failure to read is reported as itself (Io, Busy,
    // DiskFull, ...), never as damage. Reads every page: run it once, when a file is opened for writing.
    DbStatus QuickCheck();
    // The same check before writing: at once for a file of at most atOnceBytes (the answer is
    // returned), else on a connection and thread of its own while reads go on (ok is returned).
    // A store of a million messages takes seconds to check, which a program should not spend
    // before it shows the first folder, nor before its first write. Writes (a transaction, a
    // statement that writes, a commit) take the answer once it is in: damage, or a failure to
    // read the file, then fails that write and (damage) every later one. Before the answer is in,
    // the first write to a file of at most waitBytes waits for it (its check is short);
    // on a larger file writes go on meanwhile.
    DbStatus QuickCheckBeforeWriting(
        std::int64_t atOnceBytes = kQuickCheckAtOnceBytes, std::int64_t waitBytes = kWaitForCheckBytes);
    static constexpr std::int64_t kQuickCheckAtOnceBytes = std::int64_t(256) * 1024 * 1024;
    static constexpr std::int64_t kWaitForCheckBytes = std::int64_t(32) * 1024 * 1024;
    // True while a check started by QuickCheckBeforeWriting has not been taken.
    bool checkPending() const { return m_check != nullptr; }
    // Waits for a pending check; its failure, or ok.
    DbStatus AwaitCheck();
    // What a write is to do about a pending check: the check's failure once it is in (waiting for
    // it on a small file), else ok. Writes call it themselves.
    DbStatus CheckBeforeWrite();
    // A damaged connection (a failed quick check, or SQLITE_CORRUPT from any statement) refuses
    // every statement that writes and every transaction, with DamageStatus(), and closes without a
    // checkpoint, so that the file is left as it was found. Reads go on, for rescuing what is there.
    bool damaged() const { return m_fDamaged; }
    DbStatus DamageStatus() const;
    // what: the first problem found, for the message.
    void MarkDamaged(const std::string& what);
    // Every result of the connection passes here; SQLITE_CORRUPT marks it damaged.
    void NoteResult(int rc);

    // Runs SQL that carries no values (schema, pragmas with constants, transaction control).
    DbStatus Exec(const char* sql);

    // The cached statement for this SQL text, prepared at its first use. The text must be a
    // constant of the program, never built from values.
    StatementUse Use(const char* sql);
    // A statement of its own for this SQL text (never built from values), not cached. It is always
    // there; when preparing failed it does nothing and its status tells why.
    StatementUse Prepare(std::string_view sql);
    // The cached statement with the arguments bound to ?1, ?2, ... (Statement::BindAll); read its
    // rows with Step and its columns with Get. A failure's text names the statement.
    template<typename... Args> StatementUse Query(const char* sql, const Args&... args)
    {
        StatementUse use = Use(sql);
        if (use.valid())
            use->BindAll(args...);
        return use;
    }
    // Runs the cached statement with these arguments to its end.
    template<typename... Args> DbStatus Run(const char* sql, const Args&... args)
    {
        return Query(sql, args...).Run();
    }

    // A status from the connection's last error, with a context for the text.
    DbStatus LastError(std::string_view context) const;
    DbStatus FromCode(int rc, std::string_view context) const;
    // The connection's last error text as SQLite gives it.
    std::string ErrorText() const;

    std::int64_t LastInsertId() const;
    int Changes() const;
    sqlite3* handle() const { return m_db; }

private:
    struct PendingCheck;
    void AfterOpen();
    DbStatus OpenShared(const std::string& path, bool fCreate);
    // The first row of a quick check: ok, a read failure, or damage (which marks the connection).
    DbStatus CheckAnswer(const std::string& answer);

    sqlite3* m_db = nullptr;
    std::unordered_map<const char*, std::unique_ptr<Statement>> m_cache;
    std::string m_path;
    // A serialized connection may meet damage on any of its threads.
    std::atomic<bool> m_fDamaged { false };
    mutable std::mutex m_damageMutex;
    std::string m_strDamage; // guarded by m_damageMutex
    std::string m_vfs;
    std::unique_ptr<PendingCheck> m_check;
};

// A write transaction: BEGIN IMMEDIATE at construction (waiting for the lock up to the connection's
// busy timeout), rolled back at destruction unless committed. The store takes one transaction per
// SaveChanges and per table-level operation; inside a store batch (StoreBatch.h), where the
// connection is already in a transaction, it is a savepoint that commits into the batch.
class Transaction : private tlv::NonCopyable {
public:
    explicit Transaction(Database& db);
    ~Transaction();

    const DbStatus& Status() const { return m_status; }
    DbStatus Commit();

private:
    Database& m_db;
    DbStatus m_status;
    bool m_open = false;
    bool m_fSavepoint = false;
};

} // namespace tlv::mapi::sqlite
