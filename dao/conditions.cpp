#include "dao/conditions.h"

#include <stdexcept>

namespace dao_details {

const char* OperatorText(ConditionOperator op) {
    switch (op) {
        case ConditionOperator::kNotEqual:
            return "!=";
        case ConditionOperator::kEqual:
            return "==";
        case ConditionOperator::kOr:
            return "OR";
        case ConditionOperator::kAnd:
            return "AND";
        case ConditionOperator::kLike:
            return " LIKE ";
    }
    throw std::logic_error(kInvalidOperator);
}

}  // namespace dao_details
