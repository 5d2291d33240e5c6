#pragma once

#include <cstddef>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "dao/conditions.h"
#include "dao/sql_builders.h"
#include "dao/sqlite3_wrapper.h"

// Table queries: a condition tree bound to the row objects it speaks of and, through them,
// to one connection. Statements are written and prepared anew for every operation and run
// once; nothing is cached. Builder, reader and finder failures are the std::logic_errors of
// dao/sql_builders.h and dao/conditions.h, engine failures the SQLite3Exception of the
// connection (and DaoExclusiveLockException for a write refused under another connection's
// exclusive lock); none is caught here.
//
// A kind database listing bank cards by name on one connection:
//
//   vlt::dao::UniqueGuidCollector<bank_cards::BankCard> cards(excludeDeleted);
//   RowBinding binding(connection, cards.row, cards.entryRow);  // kind row first
//   TableQuery query(binding, FieldComparison(cards.entryRow.guid, ConditionOperator::kEqual, cards.row.guid) &&
//                                 Comparison<std::string>(cards.row.name, ConditionOperator::kEqual, name));
//   SelectedFields(query, {&cards.row.guid, &cards.entryRow.is_deleted}).Select(cards);
//
// SELECT bank_cards.guid,entries.is_deleted FROM bank_cards,entries
//   WHERE ((entries.guid==bank_cards.guid)AND(bank_cards.name=='Travel'))

namespace dao_details {

// Prepares sql on connection and steps it to the end: for every result row, readColumn with
// each column's index and text (a NULL column as empty text), in column order, then onRow.
void RunSelect(sqlite3_wrapper::SQLite3& connection, const std::string& sql,
               const std::function<void(std::size_t, std::string)>& readColumn, const std::function<void()>& onRow);

// Row objects, in binding order, and the connection their statements run on. The rows are
// not owned: they are the members of the collector or entry that is read into or written
// from. Binding order is presentation order: the first row's fields come first in a select
// list, in a FROM list, in the field lookup of a condition and in the reading of a result.
template <typename... Rows>
class RowBinding {
    static_assert(sizeof...(Rows) > 0, "at least one row");

public:
    explicit RowBinding(sqlite3_wrapper::SQLite3& connection, Rows&... rows)
        : m_connection(&connection), m_rows(&rows...) {}

    sqlite3_wrapper::SQLite3& GetConnection() const { return *m_connection; }

    // Lets every row present itself to visitor (ForEachField), in binding order.
    template <typename Visitor>
    void ForEachRow(Visitor& visitor) const {
        std::apply([&visitor](Rows*... rows) { (rows->ForEachField(visitor), ...); }, m_rows);
    }

    // The INSERT text of the row, every column written.
    std::string InsertText(InsertBuilder::Form form) const
        requires(sizeof...(Rows) == 1)
    {
        InsertBuilder builder(form);
        ForEachRow(builder);
        std::ostringstream text;
        builder.WriteTo(text);
        return text.str();
    }
    // INSERT INTO table(...) VALUES (...).
    void Insert() const
        requires(sizeof...(Rows) == 1)
    {
        m_connection->Execute(InsertText(InsertBuilder::kPlain));
    }
    // INSERT OR REPLACE INTO table(...) VALUES (...).
    void InsertOrReplace() const
        requires(sizeof...(Rows) == 1)
    {
        m_connection->Execute(InsertText(InsertBuilder::kReplace));
    }

private:
    sqlite3_wrapper::SQLite3* m_connection;
    std::tuple<Rows*...> m_rows;
};

// Reads the result rows of sql into the rows of binding: result column i goes to the i-th
// member presented (empty selector list) or to the i-th selector; a column that no member
// takes fails with kFailedToFillInValue before onRow. onRow runs after each complete row.
template <typename Binding>
void ReadRows(const Binding& binding, const std::string& sql, const SelectorList& selectors,
              const std::function<void()>& onRow) {
    RunSelect(
        binding.GetConnection(), sql,
        [&binding, &selectors](std::size_t column, std::string text) {
            RowReader reader(column, std::move(text), selectors);
            binding.ForEachRow(reader);
            if (reader.IsPending()) throw std::logic_error(kFailedToFillInValue);
        },
        onRow);
}

// A condition bound to rows: TableQuery<Row, Condition, MoreRows...> binds
// RowBinding<Row, MoreRows...>. It keeps its own copy of the condition.
template <typename Row, typename Condition, typename... MoreRows>
class TableQuery {
public:
    using Binding = RowBinding<Row, MoreRows...>;

    TableQuery(const Binding& binding, Condition condition) : m_binding(binding), m_condition(std::move(condition)) {}

    const Binding& GetBinding() const { return m_binding; }
    const Condition& GetCondition() const { return m_condition; }

    // SELECT of the fields in selectors (all fields when empty) FROM the bound tables WHERE
    // the condition.
    std::string SelectText(const SelectorList& selectors = {}) const {
        SelectBuilder builder(selectors);
        return Text(builder);
    }

    // Runs the select and hands every result row to collector.OnRow() (dao/collectors.h);
    // what the collector received before a failure stays in it.
    template <typename Collector>
    void Select(Collector& collector, const SelectorList& selectors = {}) const {
        ReadRows(m_binding, SelectText(selectors), selectors, [&collector] { collector.OnRow(); });
    }

    // Runs the select and leaves the last result row in the bound rows; sets found when a row
    // came and never clears it, so a caller starts it at false. No row: the rows stay as they
    // were.
    void Load(bool& found, const SelectorList& selectors = {}) const {
        ReadRows(m_binding, SelectText(selectors), selectors, [&found] { found = true; });
    }

    // UPDATE table SET every column (guid included) WHERE the condition.
    std::string UpdateText() const
        requires(sizeof...(MoreRows) == 0)
    {
        UpdateBuilder builder;
        return Text(builder);
    }
    void Update() const
        requires(sizeof...(MoreRows) == 0)
    {
        m_binding.GetConnection().Execute(UpdateText());
    }

    // DELETE FROM table WHERE the condition.
    std::string DeleteText() const
        requires(sizeof...(MoreRows) == 0)
    {
        DeleteBuilder builder;
        return Text(builder);
    }
    void Delete() const
        requires(sizeof...(MoreRows) == 0)
    {
        m_binding.GetConnection().Execute(DeleteText());
    }

private:
    // Prints the condition into the builder before the rows present themselves to it, then
    // writes the statement.
    template <typename Builder>
    std::string Text(Builder& builder) const {
        PrintCondition(builder.Condition(), m_condition, m_binding);
        m_binding.ForEachRow(builder);
        std::ostringstream text;
        builder.WriteTo(text);
        return text.str();
    }

    Binding m_binding;
    Condition m_condition;
};

template <typename Condition, typename Row, typename... MoreRows>
TableQuery(const RowBinding<Row, MoreRows...>&, Condition) -> TableQuery<Row, Condition, MoreRows...>;

// A query with the fields that its select reads, in presentation order (the order of the
// bound rows and of their members): the select lists these columns and result column i goes
// to the i-th of them.
template <typename Query>
class SelectedFields {
public:
    SelectedFields(Query query, SelectorList selectors) : m_query(std::move(query)), m_selectors(std::move(selectors)) {}

    std::string SelectText() const { return m_query.SelectText(m_selectors); }
    template <typename Collector>
    void Select(Collector& collector) const {
        m_query.Select(collector, m_selectors);
    }
    void Load(bool& found) const { m_query.Load(found, m_selectors); }

private:
    Query m_query;
    SelectorList m_selectors;
};

}  // namespace dao_details
