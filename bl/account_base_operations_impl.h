#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "dao/iaccounts_database.h"

namespace vlt::bl::helpers {

// The operations that the web and application account kinds share.
struct AccountEntityCommonOperations {
    // Web and application accounts whose active flag is set and that are not marked
    // deleted. A null database is a require violation ("database").
    static std::uint32_t GetActiveEntitiesNumber(boost::shared_ptr<vlt::dao::IAccountsDatabase> database);
};

}  // namespace vlt::bl::helpers
