#pragma once

// Records the text of every statement that starts running on a connection, so that a test
// can check the exact SQL that a data-access operation sends.

#include <sqlite3.h>

#include <string>
#include <vector>

#include "dao/sqlite3_wrapper.h"

namespace vault_test {

class StatementTrace {
public:
    explicit StatementTrace(sqlite3_wrapper::SQLite3& connection) : m_handle(connection.GetHandle()) {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementTrace::OnTrace, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    const std::vector<std::string>& Statements() const { return m_statements; }
    // The statements recorded so far, and a fresh start.
    std::vector<std::string> Take() {
        std::vector<std::string> statements;
        statements.swap(m_statements);
        return statements;
    }

private:
    static int OnTrace(unsigned, void* context, void*, void* text) {
        const char* sql = static_cast<const char*>(text);
        // Statements run by a trigger come as "-- ..." comments; none is expected here.
        static_cast<StatementTrace*>(context)->m_statements.emplace_back(sql ? sql : "");
        return 0;
    }

    sqlite3* m_handle;
    std::vector<std::string> m_statements;
};

}  // namespace vault_test
