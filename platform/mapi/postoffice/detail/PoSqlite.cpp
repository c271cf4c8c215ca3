// The post office's RAII layer over SQLite's C API.
#include "mapi/postoffice/detail/PoSqlite.h"

#include <sqlite3.h>

namespace tlv::postoffice::detail {

// Wraps prepared statements, a connection and a write transaction so that SQLite resources end
// with their C++ owners. A Stmt is prepared on an open Db, takes its parameters through chained
// Bind calls, then is driven by Step, with the column readers used while a row is ready, or by
// Run. A failed prepare leaves no statement but keeps its result code, so Bind does nothing, Step
// gives false and Run returns that code. Stmt and Transaction hold a plain reference to the Db,
// which must outlive them.
Stmt::Stmt(Db& db, std::string_view sql)
    : m_db(db)
{
    m_rc = sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    if (m_rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Stmt::~Stmt()
{
    sqlite3_finalize(m_stmt);
}

Stmt& Stmt::Bind(int i, std::int64_t v)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, i, v);
    return *this;
}

Stmt& Stmt::Bind(int i, std::string_view text)
{
    if (m_stmt)
        sqlite3_bind_text(m_stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Stmt& Stmt::BindBlob(int i, const std::vector<std::uint8_t>& bytes)
{
    // A null pointer would bind SQL NULL, so an empty vector passes a non-null pointer with length
    // 0 and is bound as a zero-length blob.
    if (m_stmt)
        sqlite3_bind_blob(m_stmt, i, bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
            static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

bool Stmt::Step()
{
    if (!m_stmt)
        return false;
    m_rc = sqlite3_step(m_stmt);
    return m_rc == SQLITE_ROW;
}

int Stmt::Run()
{
    if (!m_stmt)
        return m_rc;
    while (Step()) { }
    return m_rc;
}

std::int64_t Stmt::Int(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

std::string Stmt::Text(int col) const
{
    const unsigned char* p = sqlite3_column_text(m_stmt, col);
    // The text call comes first because it may convert the value to UTF-8, and the byte count must
    // be that of the converted text.
    int n = sqlite3_column_bytes(m_stmt, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

std::vector<std::uint8_t> Stmt::Blob(int col) const
{
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, col));
    int n = sqlite3_column_bytes(m_stmt, col);
    return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}

Db::~Db()
{
    Close();
}

int Db::Open(const std::string& path, bool fCreate)
{
    Close();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (fCreate ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
    // SQLite usually gives a handle even when opening fails; it stays in m_db for ErrorText until
    // Close.
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_extended_result_codes(m_db, 1);
    return SQLITE_OK;
}

void Db::Close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

int Db::Exec(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

std::string Db::ErrorText() const
{
    return m_db ? sqlite3_errmsg(m_db) : "no database";
}

std::int64_t Db::LastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Db::Changes() const
{
    return sqlite3_changes(m_db);
}

Transaction::Transaction(Db& db)
    : m_db(db)
{
    m_rcBegin = db.Exec("BEGIN IMMEDIATE");
    m_fActive = m_rcBegin == SQLITE_OK;
}

Transaction::~Transaction()
{
    if (m_fActive)
        m_db.Exec("ROLLBACK");
}

int Transaction::Commit()
{
    if (!m_fActive)
        return m_rcBegin;
    int rc = m_db.Exec("COMMIT");
    // After a failed COMMIT the flag stays set, so the destructor still rolls back.
    if (rc == SQLITE_OK)
        m_fActive = false;
    return rc;
}

} // namespace tlv::postoffice::detail
