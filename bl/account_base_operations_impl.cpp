#include "bl/account_base_operations_impl.h"

#include "code_contracts/pointer_contracts.h"

namespace vlt::bl::helpers {

std::uint32_t AccountEntityCommonOperations::GetActiveEntitiesNumber(
    boost::shared_ptr<vlt::dao::IAccountsDatabase> database) {
    CODE_CONTRACTS_NOT_NULL(database, code_contracts::RequireViolationException);
    constexpr bool kActive = true;
    constexpr bool kSkipDeleted = true;
    return static_cast<std::uint32_t>(database->FindWebAccountGuidsByActiveFlag(kActive, kSkipDeleted).size() +
                                      database->FindAppAccountGuidsByActiveFlag(kActive, kSkipDeleted).size());
}

}  // namespace vlt::bl::helpers
