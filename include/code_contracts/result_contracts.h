#pragma once

#include <string>

#include "code_contracts/exceptions/invariant_violation_exception.h"
#include "code_contracts/failure_info.h"
#include "code_contracts/source_info.h"
#include "oxa/rtl/result_code_text.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/text_conversion.h"

namespace code_contracts {

// A check on the result code of a framework call at one site; always at invariant level.
class ResultContract {
public:
    ResultContract(oxa::result_t result, const FailureInfo& site) : m_result(result), m_site(site) {}

    // Holds for every success code (bit 31 clear); otherwise InvariantViolationException
    // whose description is message, ", error: " and the framework's text of the code.
    void Succeeded(const char* message) const {
        if (m_result >= 0) return;
        const std::string codeText = oxa::text::Cast<std::string>(oxa::detail::GetResultCodeText(m_result));
        throw InvariantViolationException(m_site, std::string(message) + ", error: " + codeText);
    }

private:
    oxa::result_t m_result;
    FailureInfo m_site;
};

}  // namespace code_contracts

// The result code of the expression must be a success code; message says what failed.
#define CODE_CONTRACTS_SUCCEEDED(result, message) \
    ::code_contracts::ResultContract((result), CODE_CONTRACTS_SITE(#result)).Succeeded(message)
