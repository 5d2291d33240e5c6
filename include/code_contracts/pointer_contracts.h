#pragma once

#include "code_contracts/exceptions/not_null_pointer_exception.h"
#include "code_contracts/exceptions/null_pointer_exception.h"
#include "code_contracts/exceptions/invariant_violation_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "code_contracts/failure_info.h"
#include "code_contracts/source_info.h"

namespace code_contracts {

// A check on a pointer (a plain pointer or a smart pointer such as boost::shared_ptr or
// oxa::objptr_t) at one site. E is the level of the site: RequireViolationException for what
// the caller must supply, InvariantViolationException for what the code itself guarantees.
//
//   const auto& dao = CODE_CONTRACTS_NOT_NULL(m_dao, RequireViolationException);
template <typename P, typename E>
class PointerContract {
public:
    PointerContract(const P& pointer, const FailureInfo& site) : m_pointer(pointer), m_site(site) {}

    // The tested pointer object itself; NullPointerException<E> "unexpected null pointer"
    // when it is null.
    const P& NotNull() const {
        if (!m_pointer) throw NullPointerException<E>(m_site, "unexpected null pointer");
        return m_pointer;
    }

    // NotNullPointerException<E> "unexpected not null pointer" when it is set.
    void IsNull() const {
        if (m_pointer) throw NotNullPointerException<E>(m_site, "unexpected not null pointer");
    }

private:
    const P& m_pointer;
    FailureInfo m_site;
};

template <typename E, typename P>
PointerContract<P, E> MakePointerContract(const P& pointer, const FailureInfo& site) {
    return PointerContract<P, E>(pointer, site);
}

}  // namespace code_contracts

// pointer (an lvalue) must not be null (answers it) / must be null, at level E. The site
// names the pointer expression as written.
#define CODE_CONTRACTS_NOT_NULL(pointer, E) \
    ::code_contracts::MakePointerContract<E>((pointer), CODE_CONTRACTS_SITE(#pointer)).NotNull()
#define CODE_CONTRACTS_IS_NULL(pointer, E) \
    ::code_contracts::MakePointerContract<E>((pointer), CODE_CONTRACTS_SITE(#pointer)).IsNull()
