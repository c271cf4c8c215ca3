// A thin RAII layer over the SQLite C API for the address book: a connection, prepared statements
// with bound parameters only (no SQL is ever built from values), and a transaction guard.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tlv::abook::sql {

// One open connection; closes itself (and its statements must be gone first).
class Connection {
public:
    Connection() = default;
    explicit Connection(sqlite3* db)
        : m_db(db)
    {
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept
        : m_db(other.m_db)
    {
        other.m_db = nullptr;
    }
    Connection& operator=(Connection&& other) noexcept;
    ~Connection();

    sqlite3* get() const { return m_db; }
    explicit operator bool() const { return m_db != nullptr; }
    // The last error text of the connection, for diagnostics.
    std::string errorText() const;
    // Runs fixed SQL text without parameters (schema statements, pragmas); returns the SQLite code.
    int exec(const char* sql);

private:
    sqlite3* m_db = nullptr;
};

// A prepared statement. Values only ever enter through bind(); columns are read after step() gives
// SQLITE_ROW. Indexes of bind() start at 1, of the column readers at 0, as in SQLite.
class Statement {
public:
    Statement(const Connection& db, const char* sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // SQLITE_OK when prepared; otherwise the statement is unusable and step() gives this code.
    int prepareResult() const { return m_rcPrepare; }

    Statement& bind(int i, std::int64_t v);
    Statement& bind(int i, std::string_view v);
    Statement& bindBlob(int i, const void* pv, std::size_t cb);
    Statement& bindNull(int i);
    Statement& bind(int i, const std::optional<std::string>& v);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    void reset();

    std::int64_t columnInt(int i) const;
    std::string columnText(int i) const;
    std::vector<std::uint8_t> columnBlob(int i) const;
    bool columnIsNull(int i) const;
    int columnType(int i) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rcPrepare = SQLITE_OK;
    int m_rcBind = SQLITE_OK;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(Connection& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    int beginResult() const { return m_rcBegin; }
    int commit();

private:
    Connection& m_db;
    int m_rcBegin = SQLITE_OK;
    bool m_fDone = false;
};

} // namespace tlv::abook::sql
