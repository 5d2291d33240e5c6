#pragma once

#include "code_contracts/exceptions/invariant_violation_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "code_contracts/exceptions/string_is_empty_exception.h"
#include "code_contracts/failure_info.h"
#include "code_contracts/source_info.h"

namespace code_contracts {

// A check on a narrow text at one site; E is the level of the site.
template <typename S, typename E>
class StringContract {
public:
    StringContract(const S& text, const FailureInfo& site) : m_text(text), m_site(site) {}

    // StringIsEmptyException<E> "unexpected empty string" when the text has no character.
    void NotEmpty() const {
        if (m_text.size() == 0) throw StringIsEmptyException<E>(m_site, "unexpected empty string");
    }

private:
    const S& m_text;
    FailureInfo m_site;
};

template <typename E, typename S>
StringContract<S, E> MakeStringContract(const S& text, const FailureInfo& site) {
    return StringContract<S, E>(text, site);
}

}  // namespace code_contracts

// text (an lvalue) must not be empty, at level E.
#define CODE_CONTRACTS_NOT_EMPTY(text, E) \
    ::code_contracts::MakeStringContract<E>((text), CODE_CONTRACTS_SITE(#text)).NotEmpty()
