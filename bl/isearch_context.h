#pragma once

#include "bl/entity/selection.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace vlt::bl {

// An entity context that the database context hands out: the search over every kind of
// record of the vault. Remoted to the vault's clients.
class ISearchContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x56e8aca0u);

    // The memos, memo groups, accounts, account groups, logins and identities whose visible
    // text contains text (case-insensitively). On success selection is replaced as a whole:
    // 0 when the search found anything (even if nothing of it has a place in a selection),
    // 0x8000004c when text is empty (selection untouched) or nothing was found (selection
    // emptied). A failure answers its code and leaves selection untouched.
    virtual oxa::result_t Select(const oxa::string16_t& text, entity::Selection& selection) = 0;

protected:
    ~ISearchContext() = default;
};

}  // namespace vlt::bl
