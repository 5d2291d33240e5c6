#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include "dao/guid.h"
#include "dao/sql_builders.h"

// Condition trees of the data-access statements. A tree is a value: its leaves hold field
// selectors (addresses of members of the row objects that a query binds) and copies of the
// compared values, so a tree means something only together with the rows it is printed over
// (dao/table_query.h).
//
// A node prints as "(" left operator right ")" with no blank anywhere, a field as its
// qualified name table.column (a FieldFinder over the bound rows, in binding order), a value
// as a single-quoted literal (ToSqlString: quotes doubled, GUIDs in lower case):
//   ((entries.guid==bank_cards.guid)AND(bank_cards.name=='O''Neil'))

namespace dao_details {

inline constexpr const char* kInvalidOperator = "Invalid operator";

// The operator codes of the nodes.
enum class ConditionOperator : std::int32_t {
    kNotEqual = 0,
    kEqual = 1,
    kOr = 2,
    kAnd = 3,
    kLike = 4,
};

// "!=", "==", "OR", "AND", and " LIKE " (with blanks, so that it stands apart from the
// column name before it); kInvalidOperator for any other code.
const char* OperatorText(ConditionOperator op);

// No condition: the statement has no WHERE clause.
struct AllRows {};

// A field compared with a value. The value types are text, 32-bit integer, bool and GUID.
template <typename T>
struct Comparison {
    static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, bool> ||
                      std::is_same_v<T, vlt::dao::Guid>,
                  "text, integer, bool or GUID value");

    template <typename Member>
    Comparison(const Member& member, ConditionOperator op, T value)
        : op(op), field(&member), value(std::move(value)) {
        static_assert(kIsColumnType<Member>, "a row member");
    }

    ConditionOperator op;
    FieldSelector field;
    T value;
};

// Two fields compared: the join of a kind's row with its entries row.
struct FieldComparison {
    template <typename Left, typename Right>
    FieldComparison(const Left& left, ConditionOperator op, const Right& right) : op(op), left(&left), right(&right) {
        static_assert(kIsColumnType<Left> && kIsColumnType<Right>, "row members");
    }

    ConditionOperator op;
    FieldSelector left;
    FieldSelector right;
};

// Two sub-conditions joined by an operator; And (code 3) and Or (code 2) are its two forms.
template <typename L, typename R>
struct Junction {
    ConditionOperator op;
    L left;
    R right;
};

template <typename L, typename R>
struct And : Junction<L, R> {
    And(L left, R right) : Junction<L, R>{ConditionOperator::kAnd, std::move(left), std::move(right)} {}
};

template <typename L, typename R>
struct Or : Junction<L, R> {
    Or(L left, R right) : Junction<L, R>{ConditionOperator::kOr, std::move(left), std::move(right)} {}
};

template <typename T>
struct IsConditionNode : std::false_type {};
template <typename T>
struct IsConditionNode<Comparison<T>> : std::true_type {};
template <>
struct IsConditionNode<FieldComparison> : std::true_type {};
template <typename L, typename R>
struct IsConditionNode<And<L, R>> : std::true_type {};
template <typename L, typename R>
struct IsConditionNode<Or<L, R>> : std::true_type {};

// a && b && c nests to the left: And<And<A,B>,C>. Both sides are copied.
template <typename L, typename R>
    requires(IsConditionNode<L>::value && IsConditionNode<R>::value)
And<L, R> operator&&(const L& left, const R& right) {
    return And<L, R>(left, right);
}

// The condition shapes of the shared tables.
using GuidCondition = Comparison<std::string>;  // guid == a GUID text
using JoinCondition = FieldComparison;          // entries.guid == kind.guid
using GuidAndTableCondition = And<Comparison<vlt::dao::Guid>, Comparison<std::string>>;
using GuidAndKeyCondition = And<Comparison<std::string>, Comparison<std::string>>;
using GroupsByNameCondition = And<And<FieldComparison, Comparison<std::string>>, Comparison<std::string>>;
using GroupsOfKindCondition = And<And<FieldComparison, Comparison<vlt::dao::Guid>>, Comparison<std::string>>;

// Writes table.column of field, found among the rows of binding (FieldFinder).
template <typename Binding>
std::ostream& WriteColumnName(std::ostream& out, FieldSelector field, const Binding& binding) {
    FieldFinder finder(field);
    binding.ForEachRow(finder);
    return out << finder.QualifiedName();
}

// Writes 'literal'.
template <typename T>
std::ostream& WriteQuotedValue(std::ostream& out, const T& value) {
    return out << "'" << ToSqlString<T>(value) << "'";
}

template <typename Binding>
std::ostream& PrintCondition(std::ostream& out, const AllRows&, const Binding&) {
    return out;
}

template <typename T, typename Binding>
std::ostream& PrintCondition(std::ostream& out, const Comparison<T>& node, const Binding& binding) {
    WriteColumnName(out << "(", node.field, binding) << OperatorText(node.op);
    return WriteQuotedValue(out, node.value) << ")";
}

template <typename Binding>
std::ostream& PrintCondition(std::ostream& out, const FieldComparison& node, const Binding& binding) {
    WriteColumnName(out << "(", node.left, binding) << OperatorText(node.op);
    return WriteColumnName(out, node.right, binding) << ")";
}

template <typename L, typename R, typename Binding>
std::ostream& PrintCondition(std::ostream& out, const Junction<L, R>& node, const Binding& binding) {
    PrintCondition(out << "(", node.left, binding) << OperatorText(node.op);
    return PrintCondition(out, node.right, binding) << ")";
}

}  // namespace dao_details
