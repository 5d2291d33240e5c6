// The validation strategies of the accounts family: which uniqueness check each account,
// login and account-group field is bound to, and the checks themselves over the accounts
// database. Entries marked deleted never count.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/entity_interfaces_fwd.h"
#include "validator/base_entry_validation_strategy.h"
#include "validator/key_path.h"

namespace vlt::validator {

// Web accounts: check 1 the name among all web accounts, check 3 the URL at the account's
// apply type. Application accounts: check 3 the name per device and the path per device
// and apply type.
class AccountValidationStrategy : public BaseEntryValidationStrategy {
public:
    using BaseEntryValidationStrategy::BaseEntryValidationStrategy;

    validation_result::Type ValidateValue(const boost::shared_ptr<vlt::dao::IWebAccount>& account,
                                          const KeyPathComponent& component, const FieldPolicy& policy,
                                          const std::string& value) const;
    validation_result::Type ValidateValue(const boost::shared_ptr<vlt::dao::IAppAccount>& account,
                                          const KeyPathComponent& component, const FieldPolicy& policy,
                                          const std::string& value) const;
    // The account's icon bytes: lengths only, no check bound.
    static validation_result::Type ValidateValue(const FieldPolicy& policy, const std::vector<unsigned char>& icon);

    // component "name" only (else InvalidPathException).
    bool IsNameUnique(const boost::shared_ptr<vlt::dao::IWebAccount>& account, const KeyPathComponent& component,
                      const std::string& value) const;
    // component "url" only.
    bool IsUniqueInScope(const boost::shared_ptr<vlt::dao::IWebAccount>& account, const KeyPathComponent& component,
                         const std::string& value) const;
    // component "name" (among the accounts of the same hardware identifier) or "path" (the
    // same hardware identifier and apply type; with apply type 1 only an account that also
    // has the same window identifier conflicts). std::logic_error "Unsupported path scope"
    // for a path check of an account whose apply type is neither 0 nor 1.
    bool IsUniqueInScope(const boost::shared_ptr<vlt::dao::IAppAccount>& account, const KeyPathComponent& component,
                         const std::string& value) const;
};

// Account groups: check 1 the name among the groups of the same family.
class AccountGroupValidationStrategy : public BaseEntryValidationStrategy {
public:
    using BaseEntryValidationStrategy::BaseEntryValidationStrategy;

    validation_result::Type ValidateValue(const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group,
                                          const KeyPathComponent& component, const FieldPolicy& policy,
                                          const std::string& value) const;
    validation_result::Type ValidateValue(const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group,
                                          const KeyPathComponent& component, const FieldPolicy& policy,
                                          const std::string& value) const;

    // component "name" only.
    bool IsNameUnique(const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group, const KeyPathComponent& component,
                      const std::string& value) const;
    bool IsNameUnique(const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group, const KeyPathComponent& component,
                      const std::string& value) const;
};

// Logins: check 2 the user name among the logins that share an account with this one.
class LoginValidationStrategy : public BaseEntryValidationStrategy {
public:
    using BaseEntryValidationStrategy::BaseEntryValidationStrategy;

    validation_result::Type ValidateValue(const boost::shared_ptr<vlt::dao::ILogin>& login,
                                          const KeyPathComponent& component, const FieldPolicy& policy,
                                          const std::string& value) const;

    // component "user_name" only. value is compared byte for byte with the stored user name
    // of every other login linked (through links not marked deleted) to an account that this
    // login is linked to.
    bool IsUserNameUnique(const boost::shared_ptr<vlt::dao::ILogin>& login, const KeyPathComponent& component,
                          const std::string& value) const;
};

}  // namespace vlt::validator
