#pragma once

#include "oxa/rtl/guid.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/variant.h"

namespace vlt::bl {

// An entity context that the database context hands out: the icons of the web accounts,
// kept in the account itself.
//
// Needs an open transaction of the database context (0x8000006a without one). Remoted to
// the vault's clients; the operations' order is their number on the wire.
class IWebAccountIconContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xc702c8e2u);

    // Replaces the web account's icon with the bytes as given (empty: no icon); the account
    // counts as changed. 0x8000004c when there is no web account with the GUID.
    virtual oxa::result_t SetWebAccountIcon(const oxa::guid_t& accountGuid,
                                            const oxa::types::byte_vector_t& icon) = 0;

protected:
    ~IWebAccountIconContext() = default;
};

}  // namespace vlt::bl
