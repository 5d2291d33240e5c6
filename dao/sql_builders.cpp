#include "dao/sql_builders.h"

#include <algorithm>
#include <locale>

#include "dao/column_text.h"

namespace dao_details {

namespace {

[[noreturn]] void Fail(const char* text) { throw std::logic_error(text); }

// Appends item to a comma-separated list.
void AppendItem(std::string& list, const std::string& item) {
    if (!list.empty()) list += ',';
    list += item;
}

std::string Quoted(const std::string& literal) { return "'" + literal + "'"; }

// The condition text of a builder, or nothing.
void WriteWhere(std::ostream& out, const std::ostringstream& condition) {
    const std::string text = condition.str();
    if (!text.empty()) out << " WHERE " << text;
}

// Whether the insert or update builder with table and selectors writes member's value;
// kNoNameDeclared before the table step.
bool AcceptsValue(const char* table, const SelectorList& selectors, FieldSelector member) {
    if (!table) Fail(kNoNameDeclared);
    return selectors.empty() || HoldsSelector(selectors, member);
}

}  // namespace

bool HoldsSelector(const SelectorList& selectors, FieldSelector field) {
    return std::find(selectors.begin(), selectors.end(), field) != selectors.end();
}

std::size_t SelectorPosition(const SelectorList& selectors, FieldSelector field) {
    if (selectors.empty()) Fail(kEmptySelectorList);
    const auto found = std::find(selectors.begin(), selectors.end(), field);
    if (found == selectors.end()) Fail(kCanNotFindField);
    return static_cast<std::size_t>(found - selectors.begin());
}

std::string EscapeQuotes(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        escaped += c;
        if (c == '\'') escaped += '\'';
    }
    return escaped;
}

template <>
std::string ToSqlString<std::string>(const std::string& value) {
    return EscapeQuotes(value);
}

template <>
std::string ToSqlString<std::int32_t>(const std::int32_t& value) {
    return vlt::dao::ToSqlText(value);
}

template <>
std::string ToSqlString<bool>(const bool& value) {
    return EscapeQuotes(value ? "1" : "0");
}

template <>
std::string ToSqlString<boost::uuids::uuid>(const boost::uuids::uuid& value) {
    return EscapeQuotes(vlt::dao::GuidToString(value));
}

void SelectBuilder::From(const char* table) {
    if (!table) Fail(kInvalidArgument);
    AppendItem(m_tables, table);
    m_table = table;
}

void SelectBuilder::AppendField(FieldSelector member, const char* column) {
    if (!m_table) Fail(kInvalidBuilderState);
    if (!m_selectors.empty() && !HoldsSelector(m_selectors, member)) return;
    AppendItem(m_fields, std::string(m_table) + "." + column);
}

std::ostream& SelectBuilder::WriteTo(std::ostream& out) const {
    if (m_tables.empty() || m_fields.empty()) Fail(kInvalidBuilderState);
    out << "SELECT " << m_fields << " FROM " << m_tables;
    WriteWhere(out, m_condition);
    return out;
}

bool InsertBuilder::Accepts(FieldSelector member) const { return AcceptsValue(m_table, m_selectors, member); }

void InsertBuilder::Append(const char* column, const std::string& literal) {
    AppendItem(m_columns, column);
    AppendItem(m_values, Quoted(literal));
}

std::ostream& InsertBuilder::WriteTo(std::ostream& out) const {
    if (!m_table || m_columns.empty() || m_values.empty()) Fail(kInvalidBuilderState);
    out << (m_form == kReplace ? "INSERT OR REPLACE INTO " : "INSERT INTO ") << m_table << "(" << m_columns
        << ") VALUES (" << m_values << ")";
    return out;
}

bool UpdateBuilder::Accepts(FieldSelector member) const { return AcceptsValue(m_table, m_selectors, member); }

void UpdateBuilder::Append(const char* column, const std::string& literal) {
    AppendItem(m_assignments, std::string(column) + "=" + Quoted(literal));
}

std::ostream& UpdateBuilder::WriteTo(std::ostream& out) const {
    if (!m_table || m_assignments.empty()) Fail(kInvalidBuilderState);
    out << "UPDATE " << m_table << " SET " << m_assignments;
    WriteWhere(out, m_condition);
    return out;
}

std::ostream& DeleteBuilder::WriteTo(std::ostream& out) const {
    if (!m_table) Fail(kInvalidBuilderState);
    out << "DELETE FROM " << m_table;
    WriteWhere(out, m_condition);
    return out;
}

bool RowReader::Takes(FieldSelector member) {
    if (!m_table) Fail(kInvalidBuilderState);
    if (!m_pending) return false;
    if (m_selectors.empty()) {
        if (m_column == 0) return true;
        --m_column;
        return false;
    }
    return HoldsSelector(m_selectors, member) && SelectorPosition(m_selectors, member) == m_column;
}

void RowReader::Assign(std::string& member) {
    member = m_text;
    m_pending = false;
}

void RowReader::Assign(std::int32_t& member) {
    std::int32_t value = 0;
    if (!m_text.empty()) {
        std::istringstream in(m_text);
        in.imbue(std::locale::classic());
        // Leading blanks are skipped; the number must run to the end of the text.
        if (!(in >> value) || !in.eof()) Fail(kInvalidValueFormat);
    }
    member = value;
    m_pending = false;
}

std::string FieldFinder::QualifiedName() const {
    if (!m_table) Fail(kTableNotDefined);
    if (!m_column) Fail(kFieldNotFound);
    return std::string(m_table) + "." + m_column;
}

void FieldFinder::Found(const char* column) {
    if (m_column) Fail(kTwoFieldsWithSameSelector);
    m_column = column;
}

}  // namespace dao_details

namespace vlt::dao {

std::string ToSqlText(std::int32_t value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return dao_details::EscapeQuotes(out.str());
}

}  // namespace vlt::dao
