#pragma once

#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// An entity context that the database context hands out:
// the identities of the vault and their sections.
// Its operations come with the context's implementation.
class IIdentityContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x6e139d35u);

protected:
    ~IIdentityContext() = default;
};

}  // namespace vlt::bl
