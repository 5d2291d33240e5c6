#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlite3_wrapper {

// A prepared statement. It keeps its connection open: the engine connection closes only
// when the last connection object and the last statement holding it are gone.
class Statement {
public:
    Statement(boost::shared_ptr<sqlite3_stmt> statement, boost::shared_ptr<sqlite3> connection);

    // One step: 0, 100 (a row is ready) or 101 (done). Any other outcome throws
    // SQLite3Exception with the connection's error code (not the extended one) and its
    // text; the last result then keeps its previous value.
    int Step();

    int GetLastResult() const { return m_lastResult; }
    sqlite3_stmt* GetHandle() const { return m_statement.get(); }

private:
    boost::shared_ptr<sqlite3_stmt> m_statement;
    boost::shared_ptr<sqlite3> m_connection;
    int m_lastResult = 0;
};

// A connection to an SQLite database. Copies share the engine connection.
class SQLite3 {
public:
    // Prepares sql, runs one step and releases the statement; rows are not read. When the
    // step of a COMMIT fails and the engine stays inside the transaction (it does after a
    // busy or I/O failure at commit), the transaction is rolled back before the error is
    // thrown, so that the connection is never left holding a half-finished transaction.
    virtual void Execute(const std::string& sql);
    // Compiles the whole text of sql; a failure throws SQLite3Exception with the
    // connection's last error code.
    virtual Statement Prepare(const std::string& sql);

    sqlite3* GetHandle() const { return m_handle.get(); }

protected:
    SQLite3() = default;
    SQLite3(const SQLite3&) = default;
    SQLite3& operator=(const SQLite3&) = default;
    ~SQLite3() = default;

    boost::shared_ptr<sqlite3> m_handle;
};

}  // namespace sqlite3_wrapper
