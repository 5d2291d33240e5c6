#pragma once

#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// An entity context that the database context hands out:
// the web accounts of the vault, their logins and sites.
// Its operations come with the context's implementation.
class IWebAccountContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x246a6ab7u);

protected:
    ~IWebAccountContext() = default;
};

}  // namespace vlt::bl
