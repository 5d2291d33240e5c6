#include "bl/identity_base_operations_impl.h"

#include "code_contracts/pointer_contracts.h"

namespace vlt::bl::helpers {

std::uint32_t IdentityEntityOperations::GetActiveEntitiesNumber(
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> identityDatabase) {
    CODE_CONTRACTS_NOT_NULL(identityDatabase, code_contracts::RequireViolationException);
    constexpr bool kActive = true;
    constexpr bool kExcludeDeleted = true;
    return static_cast<std::uint32_t>(identityDatabase->FindIdentityGuidsByActive(kActive, kExcludeDeleted).size());
}

}  // namespace vlt::bl::helpers
