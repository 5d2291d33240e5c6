#pragma once

#include <sstream>
#include <string>

#include "code_contracts/exceptions/invariant_violation_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "code_contracts/failure_info.h"
#include "code_contracts/source_info.h"

namespace code_contracts {

// A check on an integral value (an unsigned count in this library) at one site; E is the
// level of the site.
template <typename T, typename E>
class IntegralContract {
public:
    IntegralContract(T value, const FailureInfo& site) : m_value(value), m_site(site) {}

    // The value when it is greater than bound; E "value is less or equal than <bound>"
    // otherwise.
    T MoreThan(T bound) const {
        if (!(m_value > bound)) Fail("value is less or equal than ", bound);
        return m_value;
    }

    // The value when it differs from other; E "value equals to <other>" otherwise.
    T NotEqual(T other) const {
        if (m_value == other) Fail("value equals to ", other);
        return m_value;
    }

private:
    // The description is built only here, after the check has failed.
    [[noreturn]] void Fail(const char* text, T number) const {
        std::ostringstream description;
        description << text << +number;
        throw E(m_site, description.str());
    }

    T m_value;
    FailureInfo m_site;
};

template <typename E, typename T>
IntegralContract<T, E> MakeIntegralContract(T value, const FailureInfo& site) {
    return IntegralContract<T, E>(value, site);
}

}  // namespace code_contracts

// value must be greater than bound / differ from other, at level E (answers the value). The
// site names the value expression as written.
#define CODE_CONTRACTS_MORE_THAN(value, bound, E) \
    ::code_contracts::MakeIntegralContract<E>((value), CODE_CONTRACTS_SITE(#value)).MoreThan(bound)
#define CODE_CONTRACTS_NOT_EQUAL(value, other, E) \
    ::code_contracts::MakeIntegralContract<E>((value), CODE_CONTRACTS_SITE(#value)).NotEqual(other)
