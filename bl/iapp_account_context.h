#pragma once

#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// An entity context that the database context hands out:
// the application accounts of the vault and their logins.
// Its operations come with the context's implementation.
class IAppAccountContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xe4958994u);

protected:
    ~IAppAccountContext() = default;
};

}  // namespace vlt::bl
