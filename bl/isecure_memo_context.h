#pragma once

#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// An entity context that the database context hands out:
// the secure memos of the vault.
// Its operations come with the context's implementation.
class ISecureMemoContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x3b4d21c6u);

protected:
    ~ISecureMemoContext() = default;
};

}  // namespace vlt::bl
