#pragma once

#include <cstdint>
#include <vector>

#include "dao/guid.h"
#include "dao/igroup.h"

namespace vlt::dao {

// An account group: a group of accounts of one account type (web or application) with its
// account_groups row (parent group, account type) beside the group rows.
class IAccountGroup : public IGroup {
public:
    // 1 (AccountType::Web) or 0 (AccountType::Application), as stored; a lookup of one
    // family finds a group of the other, and this tells it.
    virtual std::int32_t GetAccountType() const = 0;

    // The child listings under the accounts family's names: the accounts and the account
    // groups whose parent is this group.
    std::vector<Guid> GetChildGuids(bool skipDeleted) const { return GetChildEntries(skipDeleted); }
    std::vector<Guid> GetChildGroupGuids(bool skipDeleted) const { return GetChildGroups(skipDeleted); }
};

// The groups of web accounts; the root is RootWebAccountGroupGuid() (dao/vault_schema.h).
class IWebAccountGroup : public IAccountGroup {};

// The groups of application accounts; the root is RootAppAccountGroupGuid().
class IAppAccountGroup : public IAccountGroup {};

}  // namespace vlt::dao
