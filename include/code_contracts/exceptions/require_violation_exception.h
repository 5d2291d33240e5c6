#pragma once

#include "code_contracts/exceptions/contract_violation_exception.h"

namespace code_contracts {

// A precondition on what the caller supplies does not hold.
class RequireViolationException : public ContractViolationException {
public:
    using ContractViolationException::ContractViolationException;
};

}  // namespace code_contracts
