#pragma once

// A record database's setting for tests: an in-memory working copy over the vault file
// (both with the vault's tables and root groups), a notification center and the working
// copy's journal, the record database under test over them; and the reads of stored rows
// that the tests compare.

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
        return entry_test::RowsOf(connection, table, guid);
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

// The same with m_db, a record database of class Db over the working copy's connection list
// with the fixture's center and journal; MakeDatabase makes more over other lists.
template <typename Db>
class RecordDatabaseFixture : public RecordDatabaseTest {
protected:
    void SetUp() override {
        RecordDatabaseTest::SetUp();
        m_db = MakeDatabase(Connections(), m_journal);
    }

    boost::shared_ptr<Db> MakeDatabase(const vlt::dao::ConnectionList& connections,
                                       const boost::shared_ptr<vlt::dao::Journal>& journal) const {
        return boost::make_shared<Db>(connections, m_center, journal);
    }

    boost::shared_ptr<Db> m_db;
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

using query_test::Guids;

}  // namespace record_test
