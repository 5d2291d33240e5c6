#pragma once

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "dao/idao_accessor.h"
#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// The database context's data-access accessor, for those who work on the vault under the
// data-access lock (internal to the vault library).
class IDaoAccessorProvider : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x58fc1f86u);

    // The accessor of the open vault; empty while it is locked.
    virtual boost::shared_ptr<vlt::dao::IDaoAccessor> GetDaoAccessor() = 0;
    // When no vault file exists and the vault is locked: creates a new vault with password
    // and answers its accessor; otherwise (or when that fails) an empty accessor.
    virtual boost::shared_ptr<vlt::dao::IDaoAccessor> CreateDaoAccessor(const vlt::crypto::SafeString8_t& password) = 0;

protected:
    ~IDaoAccessorProvider() = default;
};

}  // namespace vlt::bl
