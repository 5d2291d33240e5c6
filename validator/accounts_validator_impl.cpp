#include "validator/accounts_validator_impl.h"

#include "bl/entity/key_path_names.h"
#include "dao/iaccount_group.h"
#include "dao/iaccount_icon.h"
#include "dao/iaccount_login.h"
#include "dao/iaccounts_database.h"
#include "dao/iapp_account.h"
#include "dao/ilogin.h"
#include "dao/iweb_account.h"
#include "validator/account_validation_strategies.h"
#include "validator/key_path_walk.h"
#include "validator/validator_exceptions.h"

namespace vlt::validator {

namespace {

namespace names = KeyPathNames;

// The stored text of an account field; "icon" is read as bytes elsewhere.
std::string AccountValue(const vlt::dao::IWebAccount& account, const std::string& field) {
    if (field == names::Name) return account.GetName();
    if (field == names::Comment) return account.GetComment();
    if (field == names::Url) return account.GetUrl();
    throw InvalidPathException();
}

std::string AccountValue(const vlt::dao::IAppAccount& account, const std::string& field) {
    if (field == names::Name) return account.GetName();
    if (field == names::Comment) return account.GetComment();
    if (field == names::Path) return account.GetPath();
    if (field == names::WindowsId) return account.GetWindowId();
    if (field == names::HardwareId) return account.GetHardwareId();
    if (field == names::DeviceName) return account.GetDeviceName();
    throw InvalidPathException();
}

// The password comes decrypted; the caller wipes it after the check.
std::string LoginValue(const vlt::dao::ILogin& login, const std::string& field) {
    if (field == names::UserName) return login.GetUserName();
    if (field == names::Password) return login.GetPassword();
    if (field == names::Comment) return login.GetComment();
    throw InvalidPathException();
}

std::string GroupValue(const vlt::dao::IGroup& group, const std::string& field) {
    if (field == names::Name) return group.GetName();
    throw InvalidPathException();
}

std::vector<FieldValidationResult> ValidateLogin(const LoginValidationStrategy& strategy,
                                                 const boost::shared_ptr<vlt::dao::ILogin>& login) {
    return ValidateStoredValues(LoginFieldPolicies, login, LoginValue,
                                [&](const KeyPathComponent& component, const FieldPolicy& policy,
                                    const std::string& value) {
                                    return strategy.ValidateValue(login, component, policy, value);
                                });
}

// Resolves a key path that starts at an account: onAccount (component, provider) for a
// field of the account's own table, onLogin (login, component, provider) for a field of a
// stored login. Nothing of an account icon is a field.
template <class OnAccount, class OnLogin>
auto WalkAccountPath(const boost::shared_ptr<vlt::dao::IDao>& dao, const FieldPoliciesTable& table,
                     const KeyPath& path, OnAccount onAccount, OnLogin onLogin) {
    if (path.components.size() <= 1) {
        const KeyPathComponent& component = SingleComponent(path);
        return onAccount(component, FindField(table, component.name));
    }
    const KeyPathComponent& head = path.components.front();
    const KeyPath rest = RestOf(path);
    if (head.name == names::Login) {
        const auto login = dao->GetAccountsDatabase()->GetLogin(GuidAttribute(head));
        if (!login) throw InvalidPathException();
        const KeyPathComponent& component = SingleComponent(rest);
        return onLogin(login, component, FindField(LoginFieldPolicies, component.name));
    }
    if (head.name == names::AccountIcon) {
        const auto icon = dao->GetAccountsDatabase()->GetAccountIcon(GuidAttribute(head));
        if (!icon) throw InvalidPathException();
        FindField(AccountIconFieldPolicies, SingleComponent(rest).name);
    }
    throw InvalidPathException();
}

template <class Group>
std::vector<FieldValidationResult> ValidateGroup(const boost::shared_ptr<vlt::dao::IDao>& dao,
                                                 const boost::shared_ptr<Group>& group) {
    const AccountGroupValidationStrategy strategy(dao);
    return ValidateStoredValues(AccountGroupFieldPolicies, group, GroupValue,
                                [&](const KeyPathComponent& component, const FieldPolicy& policy,
                                    const std::string& value) {
                                    return strategy.ValidateValue(group, component, policy, value);
                                });
}

template <class Group>
validation_result::Type ValidateGroupField(const boost::shared_ptr<vlt::dao::IDao>& dao,
                                           const boost::shared_ptr<Group>& group, const KeyPath& keyPath,
                                           const std::string& value) {
    const AccountGroupValidationStrategy strategy(dao);
    return ValidateSingleField(AccountGroupFieldPolicies, group, keyPath, value,
                               [&](const KeyPathComponent& component, const FieldPolicy& policy,
                                   const std::string& candidate) {
                                   return strategy.ValidateValue(group, component, policy, candidate);
                               });
}

}  // namespace

template <class Account>
std::vector<FieldValidationResult> AccountsValidatorImpl::ValidateAccount(const FieldPoliciesTable& table,
                                                                          const boost::shared_ptr<Account>& account) {
    const AccountValidationStrategy strategy(m_dao);
    std::vector<FieldValidationResult> results =
        ValidateFields(table, account, [&](const KeyPathComponent& component, const FieldPolicy& policy) {
            if (component.name == names::Icon) return AccountValidationStrategy::ValidateValue(policy, account->GetIcon());
            return CheckAndWipe(AccountValue(*account, component.name), [&](const std::string& value) {
                return strategy.ValidateValue(account, component, policy, value);
            });
        });

    const auto database = m_dao->GetAccountsDatabase();
    const LoginValidationStrategy loginStrategy(m_dao);
    for (const vlt::dao::Guid& linkGuid : account->GetAccountLoginGuids(true)) {
        const auto link = database->GetAccountLogin(linkGuid);
        const auto login = link ? database->GetLogin(link->GetLogin()) : boost::shared_ptr<vlt::dao::ILogin>();
        if (!login) continue;
        AppendNested(results, EntryComponent(names::Login, login->GetGuid()), ValidateLogin(loginStrategy, login));
    }
    for (const vlt::dao::Guid& iconGuid : account->GetIconGuids(true)) {
        const auto icon = database->GetAccountIcon(iconGuid);
        if (!icon) continue;
        AppendNested(results, EntryComponent(names::AccountIcon, iconGuid),
                     ValidateFields(AccountIconFieldPolicies, icon,
                                    [](const KeyPathComponent&, const FieldPolicy&) -> validation_result::Type {
                                        throw InvalidPathException();
                                    }));
    }
    return results;
}

template <class Account>
validation_result::Type AccountsValidatorImpl::ValidateAccountField(const FieldPoliciesTable& table,
                                                                    const boost::shared_ptr<Account>& account,
                                                                    const KeyPath& keyPath, const std::string& value) {
    return WalkAccountPath(
        m_dao, table, keyPath,
        [&](const KeyPathComponent& component, const IFieldPoliciesProvider& provider) {
            return AccountValidationStrategy(m_dao).ValidateValue(account, component, provider.GetPolicy(account),
                                                                  value);
        },
        [&](const boost::shared_ptr<vlt::dao::ILogin>& login, const KeyPathComponent& component,
            const IFieldPoliciesProvider& provider) {
            return LoginValidationStrategy(m_dao).ValidateValue(login, component, provider.GetPolicy(login), value);
        });
}

template <class Account>
FieldPolicy AccountsValidatorImpl::AccountFieldPolicy(const FieldPoliciesTable& table,
                                                      const boost::shared_ptr<Account>& account,
                                                      const KeyPath& keyPath) {
    return WalkAccountPath(
        m_dao, table, keyPath,
        [&](const KeyPathComponent&, const IFieldPoliciesProvider& provider) { return provider.GetPolicy(account); },
        [&](const boost::shared_ptr<vlt::dao::ILogin>& login, const KeyPathComponent&,
            const IFieldPoliciesProvider& provider) { return provider.GetPolicy(login); });
}

std::vector<FieldValidationResult> AccountsValidatorImpl::Validate(
    const boost::shared_ptr<vlt::dao::IWebAccount>& account) {
    return ValidateAccount(WebAccountFieldPolicies, account);
}

std::vector<FieldValidationResult> AccountsValidatorImpl::Validate(
    const boost::shared_ptr<vlt::dao::IAppAccount>& account) {
    return ValidateAccount(AppAccountFieldPolicies, account);
}

std::vector<FieldValidationResult> AccountsValidatorImpl::Validate(
    const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group) {
    return ValidateGroup(m_dao, group);
}

std::vector<FieldValidationResult> AccountsValidatorImpl::Validate(
    const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group) {
    return ValidateGroup(m_dao, group);
}

validation_result::Type AccountsValidatorImpl::ValidateField(const boost::shared_ptr<vlt::dao::IWebAccount>& account,
                                                             const KeyPath& keyPath, const std::string& value) {
    return ValidateAccountField(WebAccountFieldPolicies, account, keyPath, value);
}

validation_result::Type AccountsValidatorImpl::ValidateField(const boost::shared_ptr<vlt::dao::IAppAccount>& account,
                                                             const KeyPath& keyPath, const std::string& value) {
    return ValidateAccountField(AppAccountFieldPolicies, account, keyPath, value);
}

validation_result::Type AccountsValidatorImpl::ValidateField(
    const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group, const KeyPath& keyPath, const std::string& value) {
    return ValidateGroupField(m_dao, group, keyPath, value);
}

validation_result::Type AccountsValidatorImpl::ValidateField(
    const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group, const KeyPath& keyPath, const std::string& value) {
    return ValidateGroupField(m_dao, group, keyPath, value);
}

FieldPolicy AccountsValidatorImpl::GetFieldPolicy(const boost::shared_ptr<vlt::dao::IWebAccount>& account,
                                                  const KeyPath& keyPath) {
    return AccountFieldPolicy(WebAccountFieldPolicies, account, keyPath);
}

FieldPolicy AccountsValidatorImpl::GetFieldPolicy(const boost::shared_ptr<vlt::dao::IAppAccount>& account,
                                                  const KeyPath& keyPath) {
    return AccountFieldPolicy(AppAccountFieldPolicies, account, keyPath);
}

FieldPolicy AccountsValidatorImpl::GetFieldPolicy(const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group,
                                                  const KeyPath& keyPath) {
    return SingleFieldPolicy(AccountGroupFieldPolicies, group, keyPath);
}

FieldPolicy AccountsValidatorImpl::GetFieldPolicy(const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group,
                                                  const KeyPath& keyPath) {
    return SingleFieldPolicy(AccountGroupFieldPolicies, group, keyPath);
}

}  // namespace vlt::validator
