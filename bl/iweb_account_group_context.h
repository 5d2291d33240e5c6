#pragma once

#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// An entity context that the database context hands out:
// the groups of web accounts.
// Its operations come with the context's implementation.
class IWebAccountGroupContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xd1c8dba8u);

protected:
    ~IWebAccountGroupContext() = default;
};

}  // namespace vlt::bl
