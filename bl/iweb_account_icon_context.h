#pragma once

#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// An entity context that the database context hands out:
// the icons of the web accounts.
// Its operations come with the context's implementation.
class IWebAccountIconContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xc702c8e2u);

protected:
    ~IWebAccountIconContext() = default;
};

}  // namespace vlt::bl
