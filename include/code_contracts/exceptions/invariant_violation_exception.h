#pragma once

#include "code_contracts/exceptions/contract_violation_exception.h"

namespace code_contracts {

// A condition that the code itself guarantees does not hold.
class InvariantViolationException : public ContractViolationException {
public:
    using ContractViolationException::ContractViolationException;
};

}  // namespace code_contracts
