// The RAII SQLite connection, statement and transaction of the address book.
#include "mapi/abook/detail/Sqlite.h"

namespace tlv::abook::sql {

// Wraps SQLite handles so that they are closed, finalized or rolled back when their object goes
// away. A Statement keeps its first prepare or bind error instead of reporting it at once, so
// binds can be chained and step() is where the error shows. Values are bound first, columns are
// read after a step that gave a row, and reset() comes before the next set of values. Transaction
// sends its commands through Connection::exec and must not outlive that connection.
Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = other.m_db;
        other.m_db = nullptr;
    }
    return *this;
}

Connection::~Connection()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

std::string Connection::errorText() const
{
    return m_db ? sqlite3_errmsg(m_db) : "no database";
}

int Connection::exec(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

Statement::Statement(const Connection& db, const char* sql)
{
    m_rcPrepare = sqlite3_prepare_v2(db.get(), sql, -1, &m_stmt, nullptr);
    if (m_rcPrepare != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement& Statement::bind(int i, std::int64_t v)
{
    if (m_stmt && m_rcBind == SQLITE_OK)
        m_rcBind = sqlite3_bind_int64(m_stmt, i, v);
    return *this;
}

Statement& Statement::bind(int i, std::string_view v)
{
    if (m_stmt && m_rcBind == SQLITE_OK)
        m_rcBind = sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindBlob(int i, const void* pv, std::size_t cb)
{
    // SQLite binds a null pointer as NULL, so zero bytes go in through a non-null pointer and stay
    // an empty blob.
    if (m_stmt && m_rcBind == SQLITE_OK)
        m_rcBind = sqlite3_bind_blob(m_stmt, i, cb ? pv : "", static_cast<int>(cb), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int i)
{
    if (m_stmt && m_rcBind == SQLITE_OK)
        m_rcBind = sqlite3_bind_null(m_stmt, i);
    return *this;
}

Statement& Statement::bind(int i, const std::optional<std::string>& v)
{
    return v ? bind(i, std::string_view(*v)) : bindNull(i);
}

int Statement::step()
{
    if (!m_stmt)
        return m_rcPrepare;
    if (m_rcBind != SQLITE_OK)
        return m_rcBind;
    return sqlite3_step(m_stmt);
}

void Statement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        // sqlite3_reset keeps the bound values; without this call a parameter not bound again
        // would carry over its value from the previous run.
        sqlite3_clear_bindings(m_stmt);
    }
    m_rcBind = SQLITE_OK;
}

std::int64_t Statement::columnInt(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

std::string Statement::columnText(int i) const
{
    const auto* p = sqlite3_column_text(m_stmt, i);
    // The length is asked for after the text, because fetching the text may convert the value to
    // UTF-8 and change its size.
    int cb = sqlite3_column_bytes(m_stmt, i);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(cb)) : std::string();
}

std::vector<std::uint8_t> Statement::columnBlob(int i) const
{
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, i));
    int cb = sqlite3_column_bytes(m_stmt, i);
    // SQLite gives a null pointer for an empty blob too, so NULL and empty both read as an empty
    // vector; columnIsNull() tells them apart.
    return p ? std::vector<std::uint8_t>(p, p + cb) : std::vector<std::uint8_t>();
}

bool Statement::columnIsNull(int i) const
{
    return sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

int Statement::columnType(int i) const
{
    return sqlite3_column_type(m_stmt, i);
}

Transaction::Transaction(Connection& db)
    : m_db(db)
{
    m_rcBegin = m_db.exec("BEGIN IMMEDIATE");
    // A failed BEGIN counts as done, so the destructor does not roll back a transaction that this
    // object did not open.
    m_fDone = m_rcBegin != SQLITE_OK;
}

Transaction::~Transaction()
{
    if (!m_fDone)
        m_db.exec("ROLLBACK");
}

int Transaction::commit()
{
    if (m_fDone)
        return m_rcBegin != SQLITE_OK ? m_rcBegin : SQLITE_MISUSE;
    int rc = m_db.exec("COMMIT");
    // After a failed COMMIT, such as SQLITE_BUSY, the guard stays active: commit() can be called
    // again, or the destructor rolls back.
    if (rc == SQLITE_OK)
        m_fDone = true;
    return rc;
}

} // namespace tlv::abook::sql
