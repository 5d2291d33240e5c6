#include "dao/table_query.h"

#include <sqlite3.h>

#include "crypto/impl/sqlite3_exception.h"

namespace dao_details {

void RunSelect(sqlite3_wrapper::SQLite3& connection, const std::string& sql,
               const std::function<void(std::size_t, std::string)>& readColumn, const std::function<void()>& onRow) {
    sqlite3_wrapper::Statement statement = connection.Prepare(sql);
    while (statement.Step() == SQLITE_ROW) {
        sqlite3_stmt* handle = statement.GetHandle();
        const int columns = sqlite3_column_count(handle);
        for (int i = 0; i < columns; ++i) {
            const unsigned char* text = sqlite3_column_text(handle, i);
            // A value that is not NULL but gives no text: the engine ran out of memory.
            if (!text && sqlite3_column_type(handle, i) != SQLITE_NULL) {
                throw vlt::crypto::sqlite::SQLite3Exception(SQLITE_NOMEM);
            }
            const int size = sqlite3_column_bytes(handle, i);
            readColumn(static_cast<std::size_t>(i),
                       text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                            : std::string());
        }
        onRow();
    }
}

}  // namespace dao_details
