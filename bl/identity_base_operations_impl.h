#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "dao/iidentities_database.h"

namespace vlt::bl::helpers {

// The operations on identities.
struct IdentityEntityOperations {
    // Identities whose active flag is set and that are not marked deleted. A null database
    // is a require violation ("identityDatabase").
    static std::uint32_t GetActiveEntitiesNumber(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> identityDatabase);
};

}  // namespace vlt::bl::helpers
