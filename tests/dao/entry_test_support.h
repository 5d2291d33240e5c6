#pragma once

// A small record kind over the "secure_memos" table, change sinks that record what they
// hear, and row reads, for the tests of the stored-entry base and the group entry.

#include <sqlite3.h>

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/column_text.h"
#include "dao/entry_impl.h"
#include "dao/ievents.h"
#include "dao/sql_builders.h"
#include "dao/subscription.h"

namespace entry_test {

// A kind with one setter of its own, as the record kinds have them.
class INote : public vlt::dao::IDatabaseEntry {
public:
    virtual std::string GetName() const = 0;
    virtual void SetName(const std::string& name) = 0;
};

// INote over any kind row with a name column.
template <typename Row>
class NamedEntry : public vlt::dao::EntryImpl<INote, Row> {
public:
    using vlt::dao::EntryImpl<INote, Row>::EntryImpl;

    std::string GetName() const override { return this->m_row.name; }
    void SetName(const std::string& name) override {
        this->m_row.name = name;
        this->Stamp();
    }
};

// Notes are stored in the "secure_memos" table.
using NoteImpl = NamedEntry<vlt::dao::secure_memos::SecureMemo>;

// Records every event it hears, in order.
template <typename X>
class Recorder : public vlt::dao::IEvents<X> {
public:
    struct Heard {
        vlt::dao::EventKind kind;
        boost::shared_ptr<X> entity;
    };

    void OnAdded(boost::shared_ptr<X> entity) override { heard.push_back({vlt::dao::EventKind::Added, entity}); }
    void OnChanged(boost::shared_ptr<X> entity) override { heard.push_back({vlt::dao::EventKind::Changed, entity}); }
    void OnDeleted(boost::shared_ptr<X> entity) override { heard.push_back({vlt::dao::EventKind::Deleted, entity}); }

    std::vector<vlt::dao::EventKind> Kinds() const {
        std::vector<vlt::dao::EventKind> kinds;
        for (const Heard& event : heard) kinds.push_back(event.kind);
        return kinds;
    }

    std::vector<Heard> heard;
};

// Every row of a query, each column as text (NULL as "<null>").
inline std::vector<std::vector<std::string>> Rows(sqlite3_wrapper::SQLite3& connection, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_wrapper::Statement statement = connection.Prepare(sql);
    while (statement.Step() == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(statement.GetHandle()); ++i) {
            const unsigned char* text = sqlite3_column_text(statement.GetHandle(), i);
            row.push_back(text ? reinterpret_cast<const char*>(text) : "<null>");
        }
        rows.push_back(row);
    }
    return rows;
}

// Every row of table whose guid column holds guid (a text, or a GUID in its text form), each
// column as text.
inline std::vector<std::vector<std::string>> RowsOf(sqlite3_wrapper::SQLite3& connection, const std::string& table,
                                                    const std::string& guid) {
    return Rows(connection, "SELECT * FROM " + table + " WHERE guid='" + dao_details::EscapeQuotes(guid) + "'");
}
inline std::vector<std::vector<std::string>> RowsOf(sqlite3_wrapper::SQLite3& connection, const std::string& table,
                                                    const vlt::dao::Guid& guid) {
    return RowsOf(connection, table, vlt::dao::GuidToString(guid));
}

}  // namespace entry_test
