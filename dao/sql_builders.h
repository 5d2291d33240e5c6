#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "dao/guid.h"

// The SQL text machinery of the vault's data access. Every statement is plain SQL text with
// its values inside as single-quoted literals (integers and flags included, every single
// quote doubled); no statement binds parameters and no statement text holds NULL.
//
// Row records (dao/schema_rows.h) describe themselves to a visitor through
// ForEachField(visitor): visitor.Table(name) first, then visitor.Visit(member, column, isKey)
// for each member in column order, a member being a std::string (TEXT) or a 32-bit integer
// (INTEGER). Each builder below is such a visitor and forwards the visit to its own step
// (From/Field, Value, Set, Read).
//
// A field is named by the address of one member of one particular row object (a field
// selector). Every failure here is a std::logic_error with one of the texts below; nothing
// more is written to an output stream after the point of failure.

namespace dao_details {

inline constexpr const char* kInvalidBuilderState = "Invalid builder state";
inline constexpr const char* kInvalidArgument = "Invalid argument";
inline constexpr const char* kNoNameDeclared = "No name declared";
inline constexpr const char* kTableNotDefined = "Table not defined";
inline constexpr const char* kFieldNotFound = "Field not found";
inline constexpr const char* kTwoFieldsWithSameSelector = "Two fields with same FieldSelector found";
inline constexpr const char* kInvalidValueFormat = "Invalid value format";
inline constexpr const char* kFailedToFillInValue = "Failed to fill in value";
inline constexpr const char* kEmptySelectorList = "Can not find field, empty selectors list";
inline constexpr const char* kCanNotFindField = "Can not find field";

// The address of one member of one row object.
using FieldSelector = const void*;
// Field selectors in the order in which the bound rows present their members; an empty list
// stands for every field.
using SelectorList = std::vector<FieldSelector>;

// The C++ types of the two column kinds.
template <typename T>
inline constexpr bool kIsColumnType = std::is_same_v<T, std::string> || std::is_same_v<T, std::int32_t>;

bool HoldsSelector(const SelectorList& selectors, FieldSelector field);
// The position of field in selectors; kEmptySelectorList on an empty list, kCanNotFindField
// when field is not in it.
std::size_t SelectorPosition(const SelectorList& selectors, FieldSelector field);

// A copy of text with every single quote doubled.
std::string EscapeQuotes(const std::string& text);

// The literal text of a value, without the surrounding quotes: a text through EscapeQuotes,
// an integer in decimal ("-" before a negative one), a bool as "1" or "0", a GUID as its
// 36-character lower-case text.
template <typename T>
std::string ToSqlString(const T& value);
template <>
std::string ToSqlString<std::string>(const std::string& value);
template <>
std::string ToSqlString<std::int32_t>(const std::int32_t& value);
template <>
std::string ToSqlString<bool>(const bool& value);
template <>
std::string ToSqlString<boost::uuids::uuid>(const boost::uuids::uuid& value);

// SELECT fields FROM tables[ WHERE condition]. The fields are qualified (table.column); a
// non-empty selector list keeps only the members it holds.
class SelectBuilder {
public:
    explicit SelectBuilder(SelectorList selectors = {}) : m_selectors(std::move(selectors)) {}

    // Appends a table and makes it the current one; kInvalidArgument for a null name.
    void From(const char* table);
    // Appends current-table.column; kInvalidBuilderState without a current table.
    template <typename T>
    void Field(const T& member, const char* column) {
        static_assert(kIsColumnType<T>, "text or integer field");
        AppendField(&member, column);
    }
    // The condition text, printed by the query before the rows are visited.
    std::ostream& Condition() { return m_condition; }
    // kInvalidBuilderState without a table or a field.
    std::ostream& WriteTo(std::ostream& out) const;

    void Table(const char* name) { From(name); }
    template <typename T>
    void Visit(T& member, const char* column, bool) {
        Field<T>(member, column);
    }

private:
    void AppendField(FieldSelector member, const char* column);

    SelectorList m_selectors;
    const char* m_table = nullptr;
    std::string m_tables;
    std::string m_fields;
    std::ostringstream m_condition;
};

// INSERT INTO table(columns) VALUES (values), or INSERT OR REPLACE INTO ...
class InsertBuilder {
public:
    enum Form { kPlain, kReplace };

    explicit InsertBuilder(Form form = kPlain, SelectorList selectors = {})
        : m_form(form), m_selectors(std::move(selectors)) {}

    // Appends the bare column and the quoted literal of the member; kNoNameDeclared without
    // a table; a member outside a non-empty selector list is skipped.
    template <typename T>
    void Value(const T& member, const char* column) {
        static_assert(kIsColumnType<T>, "text or integer field");
        if (Accepts(&member)) Append(column, ToSqlString<T>(member));
    }
    // kInvalidBuilderState without a table, a column or a value.
    std::ostream& WriteTo(std::ostream& out) const;

    void Table(const char* name) { m_table = name; }
    template <typename T>
    void Visit(T& member, const char* column, bool) {
        Value<T>(member, column);
    }

private:
    bool Accepts(FieldSelector member) const;
    void Append(const char* column, const std::string& literal);

    Form m_form;
    SelectorList m_selectors;
    const char* m_table = nullptr;
    std::string m_columns;
    std::string m_values;
};

// UPDATE table SET column='value',...[ WHERE condition]; the columns are bare names.
class UpdateBuilder {
public:
    explicit UpdateBuilder(SelectorList selectors = {}) : m_selectors(std::move(selectors)) {}

    // Appends column='literal'; kNoNameDeclared without a table; a member outside a non-empty
    // selector list is skipped.
    template <typename T>
    void Set(const T& member, const char* column) {
        static_assert(kIsColumnType<T>, "text or integer field");
        if (Accepts(&member)) Append(column, ToSqlString<T>(member));
    }
    std::ostream& Condition() { return m_condition; }
    // kInvalidBuilderState without a table or an assignment.
    std::ostream& WriteTo(std::ostream& out) const;

    void Table(const char* name) { m_table = name; }
    template <typename T>
    void Visit(T& member, const char* column, bool) {
        Set<T>(member, column);
    }

private:
    bool Accepts(FieldSelector member) const;
    void Append(const char* column, const std::string& literal);

    SelectorList m_selectors;
    const char* m_table = nullptr;
    std::string m_assignments;
    std::ostringstream m_condition;
};

// DELETE FROM table[ WHERE condition].
class DeleteBuilder {
public:
    std::ostream& Condition() { return m_condition; }
    // kInvalidBuilderState without a table.
    std::ostream& WriteTo(std::ostream& out) const;

    void Table(const char* name) { m_table = name; }
    template <typename T>
    void Visit(T&, const char*, bool) {}

private:
    const char* m_table = nullptr;
    std::ostringstream m_condition;
};

// Reads the text of one result column into the member that takes it. Column i goes to the
// i-th member presented (empty selector list) or to the i-th selector; a member takes at
// most one column and a column goes to at most one member. A text member takes the text as
// it is (an empty text included); an integer member parses it as a decimal number, leading
// blanks skipped, up to its end (kInvalidValueFormat otherwise); an empty text, which is also
// how a NULL column reads, gives an integer member 0.
class RowReader {
public:
    RowReader(std::size_t column, std::string text, SelectorList selectors)
        : m_column(column), m_text(std::move(text)), m_selectors(std::move(selectors)) {}

    // kInvalidBuilderState before the table step.
    template <typename T>
    void Read(T& member, const char* column) {
        static_assert(kIsColumnType<T>, "text or integer field");
        if (Takes(&member)) Assign(member);
    }
    // True while no member has taken the column (the caller then fails with
    // kFailedToFillInValue).
    bool IsPending() const { return m_pending; }

    void Table(const char* name) { m_table = name; }
    template <typename T>
    void Visit(T& member, const char* column, bool) {
        Read<T>(member, column);
    }

private:
    bool Takes(FieldSelector member);
    void Assign(std::string& member);
    void Assign(std::int32_t& member);

    const char* m_table = nullptr;
    std::size_t m_column;
    std::string m_text;
    bool m_pending = true;
    SelectorList m_selectors;
};

// Finds the column of one field among the rows presented to it, in presentation order.
class FieldFinder {
public:
    explicit FieldFinder(FieldSelector target) : m_target(target) {}

    // table.column of the found field; kTableNotDefined when no row was presented,
    // kFieldNotFound when no member is the target.
    std::string QualifiedName() const;

    // The table stays that of the row that held the field once it is found.
    void Table(const char* name) {
        if (!m_column) m_table = name;
    }
    // kTwoFieldsWithSameSelector when a second member is the target.
    template <typename T>
    void Visit(T& member, const char* column, bool) {
        if (static_cast<FieldSelector>(&member) == m_target) Found(column);
    }

private:
    void Found(const char* column);

    FieldSelector m_target;
    const char* m_table = nullptr;
    const char* m_column = nullptr;
};

namespace detail {

struct TableNameVisitor {
    const char* table = nullptr;
    void Table(const char* name) { table = name; }
    template <typename T>
    void Visit(T&, const char*, bool) {}
};

}  // namespace detail

// The table of a row type; kTableNotDefined when its ForEachField names none.
template <typename Row>
std::string GetTableName() {
    Row row{};
    detail::TableNameVisitor visitor;
    row.ForEachField(visitor);
    if (!visitor.table) throw std::logic_error(kTableNotDefined);
    return visitor.table;
}

}  // namespace dao_details

namespace vlt::dao {

// An integer as its decimal text through EscapeQuotes: the printed form of an integer
// comparison value.
std::string ToSqlText(std::int32_t value);

}  // namespace vlt::dao
