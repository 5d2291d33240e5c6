#pragma once

#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// An entity context that the database context hands out:
// the groups of secure memos.
// Its operations come with the context's implementation.
class ISecureMemoGroupContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xa9379310u);

protected:
    ~ISecureMemoGroupContext() = default;
};

}  // namespace vlt::bl
