#include "dao/sqlite3_wrapper.h"

#include <sqlite3.h>
#include <strings.h>

#include <cctype>

#include "crypto/impl/sqlite3_exception.h"

namespace sqlite3_wrapper {

using vlt::crypto::sqlite::SQLite3Exception;

namespace {

// True for "COMMIT ..." and "END ..." (any case, leading blanks skipped).
bool IsCommit(const std::string& sql) {
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    const char* text = sql.c_str() + i;
    return strncasecmp(text, "COMMIT", 6) == 0 || strncasecmp(text, "END", 3) == 0;
}

}  // namespace

Statement::Statement(boost::shared_ptr<sqlite3_stmt> statement, boost::shared_ptr<sqlite3> connection)
    : m_statement(std::move(statement)), m_connection(std::move(connection)) {}

int Statement::Step() {
    const int rc = sqlite3_step(m_statement.get());
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) {
        m_lastResult = rc;
        return rc;
    }
    throw SQLite3Exception(sqlite3_errcode(m_connection.get()));
}

Statement SQLite3::Prepare(const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(m_handle.get(), sql.c_str(), -1, &raw, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        throw SQLite3Exception(sqlite3_errcode(m_handle.get()));
    }
    return Statement(boost::shared_ptr<sqlite3_stmt>(raw, sqlite3_finalize), m_handle);
}

void SQLite3::Execute(const std::string& sql) {
    Statement statement = Prepare(sql);
    try {
        statement.Step();
    } catch (const SQLite3Exception&) {
        if (IsCommit(sql) && sqlite3_get_autocommit(m_handle.get()) == 0) {
            // Release the failed statement first: an active statement can block the rollback.
            statement = Statement({}, m_handle);
            sqlite3_exec(m_handle.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

}  // namespace sqlite3_wrapper
