#pragma once

#include "code_contracts/exceptions/invariant_violation_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "code_contracts/failure_info.h"
#include "code_contracts/source_info.h"

namespace code_contracts {

// A check on the value of a boolean expression at one site; E is the level of the site.
template <typename B, typename E>
class BooleanContract {
public:
    BooleanContract(B value, const FailureInfo& site) : m_value(value), m_site(site) {}

    // true; E "boolean value or expression result is false" otherwise.
    B IsTrue() const {
        if (!m_value) throw E(m_site, "boolean value or expression result is false");
        return m_value;
    }

    // false; E "boolean value or expression result is true" otherwise.
    B IsFalse() const {
        if (m_value) throw E(m_site, "boolean value or expression result is true");
        return m_value;
    }

private:
    B m_value;
    FailureInfo m_site;
};

}  // namespace code_contracts

// expression must be true / false, at level E; the site names the expression as written
// (macros in it unexpanded).
#define CODE_CONTRACTS_IS_TRUE(expression, E) \
    ::code_contracts::BooleanContract<bool, E>(static_cast<bool>(expression), CODE_CONTRACTS_SITE(#expression)).IsTrue()
#define CODE_CONTRACTS_IS_FALSE(expression, E) \
    ::code_contracts::BooleanContract<bool, E>(static_cast<bool>(expression), CODE_CONTRACTS_SITE(#expression)).IsFalse()
