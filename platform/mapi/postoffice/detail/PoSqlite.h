// A small RAII layer over SQLite for the post office: a connection, statements that take values
// only through bound parameters, and immediate transactions that roll back unless committed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tlv::postoffice::detail {

class Db;

class Stmt {
public:
    Stmt(Db& db, std::string_view sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool Prepared() const { return m_stmt != nullptr; }
    // Parameters are numbered from 1.
    Stmt& Bind(int i, std::int64_t v);
    Stmt& Bind(int i, std::string_view text);
    Stmt& BindBlob(int i, const std::vector<std::uint8_t>& bytes);

    // True with a row ready; false when done or failed (Rc() tells which).
    bool Step();
    // Steps to the end; the last SQLite result (SQLITE_DONE on success).
    int Run();
    int Rc() const { return m_rc; }

    std::int64_t Int(int col) const;
    std::string Text(int col) const;
    std::vector<std::uint8_t> Blob(int col) const;

private:
    Db& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = 0;
};

class Db {
public:
    Db() = default;
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens path; fCreate makes it when missing. The SQLite result code.
    int Open(const std::string& path, bool fCreate);
    void Close();
    sqlite3* Handle() const { return m_db; }
    // Runs SQL without parameters (schema, pragmas). The SQLite result code.
    int Exec(const char* sql);
    std::string ErrorText() const;
    std::int64_t LastInsertId() const;
    int Changes() const;

private:
    sqlite3* m_db = nullptr;
};

// BEGIN IMMEDIATE at construction (taking the write lock, waiting up to the busy timeout);
// ROLLBACK at destruction unless Commit succeeded.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    int BeginRc() const { return m_rcBegin; }
    bool Active() const { return m_fActive; }
    int Commit();

private:
    Db& m_db;
    int m_rcBegin = 0;
    bool m_fActive = false;
};

} // namespace tlv::postoffice::detail
