#pragma once

// A record database's setting for tests: an in-memory working copy over the vault file
// (both with the vault's tables and root groups), a notification center and the working
// copy's journal; and the reads of stored rows that the tests compare.

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/column_text.h"
#include "dao/database.h"
#include "dao/guid.h"
#include "dao/journal.h"
#include "dao/notification_center.h"
#include "entry_test_support.h"
#include "query_test_support.h"

namespace record_test {

using Table = std::vector<std::vector<std::string>>;

class RecordDatabaseTest : public query_test::VaultPair {
protected:
    // The rows of table whose guid is guid, every column, as text.
    static Table RowsOf(vlt::dao::Database& connection, const std::string& table, const vlt::dao::Guid& guid) {
        return entry_test::Rows(connection,
                                "SELECT * FROM " + table + " WHERE guid='" + vlt::dao::GuidToString(guid) + "'");
    }
    // One column of the row of table whose guid is guid ("" when there is none).
    static std::string ColumnOf(vlt::dao::Database& connection, const std::string& table, const std::string& column,
                                const vlt::dao::Guid& guid) {
        const Table rows = entry_test::Rows(
            connection, "SELECT " + column + " FROM " + table + " WHERE guid='" + vlt::dao::GuidToString(guid) + "'");
        return rows.empty() ? std::string() : rows.front().front();
    }
    static bool Holds(vlt::dao::Database& connection, const std::string& table, const vlt::dao::Guid& guid) {
        return !RowsOf(connection, table, guid).empty();
    }

    boost::shared_ptr<vlt::dao::NotificationCenter> m_center = boost::make_shared<vlt::dao::NotificationCenter>();
    boost::shared_ptr<vlt::dao::Journal> m_journal = boost::make_shared<vlt::dao::Journal>();
};

// Marks entry deleted and flushes it, then marks it synchronized and flushes it again, so
// that a later change of the entry shows in its synchronization mark.
template <typename Entry>
void MarkDeletedAndSynchronized(const Entry& entry) {
    entry->SetDeleted(true);
    entry->Flush();
    entry->SetSynchronized(true);
    entry->Flush();
}

inline std::vector<vlt::dao::Guid> Guids(const std::vector<std::string>& texts) {
    std::vector<vlt::dao::Guid> guids;
    for (const std::string& text : texts) guids.push_back(vlt::dao::StringToGuid(text));
    return guids;
}

}  // namespace record_test
