#pragma once

#include <stdexcept>
#include <string>

#include "code_contracts/failure_info.h"

namespace code_contracts {

// Base of the contract exceptions. what() is
// "Contract Violation! " + failure info text + "Description: " + description.
class ContractViolationException : public std::runtime_error {
public:
    ContractViolationException(const FailureInfo& info, const std::string& description)
        : std::runtime_error("Contract Violation! " + info.ToString() + "Description: " + description),
          m_info(info),
          m_description(description) {}

private:
    FailureInfo m_info;
    std::string m_description;
};

}  // namespace code_contracts
