#pragma once

#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// An entity context that the database context hands out:
// the search over every kind of record.
// Its operations come with the context's implementation.
class ISearchContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x56e8aca0u);

protected:
    ~ISearchContext() = default;
};

}  // namespace vlt::bl
