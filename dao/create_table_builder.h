#pragma once

#include <cstdint>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace dao_details {

// Builds one CREATE TABLE statement from a row record's field visitor:
//   CREATE TABLE [IF NOT EXISTS ]name(col TYPE,...[,PRIMARY KEY(k1,...)])
// with TEXT for text fields and INTEGER for integer fields, and no other blanks.
class CreateTableBuilder {
public:
    static constexpr int kIfNotExists = 1;

    explicit CreateTableBuilder(int mode) : m_mode(mode) {}

    void SetTable(const char* name) { m_table = name; }

    // Field<std::string>: a TEXT column; Field<int>: an INTEGER column.
    template <typename T>
    void Field(const char* column) {
        static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, int>, "text or integer field");
        AppendColumn(column, std::is_same_v<T, std::string> ? "TEXT" : "INTEGER");
    }

    void PrimaryKey(const char* column) {
        if (!column) throw std::logic_error("Invalid argument");
        if (m_keys.tellp() > 0) m_keys << ",";
        m_keys << column;
    }

    std::ostream& WriteTo(std::ostream& out) const {
        const std::string columns = m_columns.str();
        if (!m_table || columns.empty()) throw std::logic_error("Invalid builder state");
        out << "CREATE TABLE ";
        if (m_mode == kIfNotExists) out << "IF NOT EXISTS ";
        out << m_table << "(" << columns;
        const std::string keys = m_keys.str();
        if (!keys.empty()) out << ",PRIMARY KEY(" << keys << ")";
        out << ")";
        return out;
    }

    // The visitor protocol of the row records (ForEachField).
    void Table(const char* name) { SetTable(name); }
    void Visit(std::string&, const char* column, bool key) {
        Field<std::string>(column);
        if (key) PrimaryKey(column);
    }
    void Visit(std::int32_t&, const char* column, bool key) {
        Field<int>(column);
        if (key) PrimaryKey(column);
    }

private:
    void AppendColumn(const char* column, const char* type) {
        if (m_columns.tellp() > 0 || m_columns.fail()) m_columns << ",";
        m_columns << column << " " << type;
    }

    int m_mode;
    const char* m_table = nullptr;
    std::ostringstream m_columns;
    std::ostringstream m_keys;
};

}  // namespace dao_details
