#pragma once

#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// An entity context that the database context hands out:
// the groups of application accounts.
// Its operations come with the context's implementation.
class IAppAccountGroupContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xe6018309u);

protected:
    ~IAppAccountGroupContext() = default;
};

}  // namespace vlt::bl
