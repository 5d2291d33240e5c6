#include "validator/account_validation_strategies.h"

#include <stdexcept>

#include "bl/entity/key_path_names.h"
#include "dao/iaccount_group.h"
#include "dao/iaccount_login.h"
#include "dao/iaccounts_database.h"
#include "dao/iapp_account.h"
#include "dao/ilogin.h"
#include "dao/iweb_account.h"
#include "validator/key_path_walk.h"

namespace vlt::validator {

namespace {

const UniquenessCheck kNone;

}  // namespace

validation_result::Type AccountValidationStrategy::ValidateValue(
    const boost::shared_ptr<vlt::dao::IWebAccount>& account, const KeyPathComponent& component,
    const FieldPolicy& policy, const std::string& value) const {
    const UniquenessCheck name = [this, account, component](const std::string& candidate) {
        return IsNameUnique(account, component, candidate);
    };
    const UniquenessCheck url = [this, account, component](const std::string& candidate) {
        return IsUniqueInScope(account, component, candidate);
    };
    return Validate(policy, value, name, kNone, url);
}

validation_result::Type AccountValidationStrategy::ValidateValue(
    const boost::shared_ptr<vlt::dao::IAppAccount>& account, const KeyPathComponent& component,
    const FieldPolicy& policy, const std::string& value) const {
    const UniquenessCheck scope = [this, account, component](const std::string& candidate) {
        return IsUniqueInScope(account, component, candidate);
    };
    return Validate(policy, value, kNone, kNone, scope);
}

validation_result::Type AccountValidationStrategy::ValidateValue(const FieldPolicy& policy,
                                                                 const std::vector<unsigned char>& icon) {
    const BytesUniquenessCheck none;
    return Validate(policy, icon, none, none, none);
}

bool AccountValidationStrategy::IsNameUnique(const boost::shared_ptr<vlt::dao::IWebAccount>& account,
                                             const KeyPathComponent& component, const std::string& value) const {
    RequireName(component, KeyPathNames::Name);
    return IsSoleHolder(m_dao->GetAccountsDatabase()->FindWebAccountGuidsByName(value, true), account->GetGuid());
}

bool AccountValidationStrategy::IsUniqueInScope(const boost::shared_ptr<vlt::dao::IWebAccount>& account,
                                                const KeyPathComponent& component, const std::string& value) const {
    RequireName(component, KeyPathNames::Url);
    const auto holders = m_dao->GetAccountsDatabase()->FindWebAccountGuidsByUrlPart(
        value, static_cast<unsigned>(account->GetUrlApplyType()), true);
    return IsSoleHolder(holders, account->GetGuid());
}

bool AccountValidationStrategy::IsUniqueInScope(const boost::shared_ptr<vlt::dao::IAppAccount>& account,
                                                const KeyPathComponent& component, const std::string& value) const {
    const auto database = m_dao->GetAccountsDatabase();
    const vlt::dao::Guid own = account->GetGuid();
    if (component.name == KeyPathNames::Name)
        return IsSoleHolder(database->FindAppAccountGuidsByNameAndHardware(value, account->GetHardwareId(), true),
                            own);
    RequireName(component, KeyPathNames::Path);

    const vlt::dao::PathApplyType::Type applyType = account->GetApplyType();
    const auto holders = database->FindAppAccountGuidsByHardwareAndPath(account->GetHardwareId(), value, applyType, true);
    switch (applyType) {
    case vlt::dao::PathApplyType::Path:
        return IsSoleHolder(holders, own);
    case vlt::dao::PathApplyType::Folder: {
        // Accounts of one folder are told apart by their window identifiers.
        const std::string windowId = account->GetWindowId();
        for (const vlt::dao::Guid& guid : holders) {
            if (guid == own) continue;
            const auto other = database->GetAppAccount(guid);
            if (other && other->GetWindowId() == windowId) return false;
        }
        return true;
    }
    default:
        throw std::logic_error("Unsupported path scope");
    }
}

validation_result::Type AccountGroupValidationStrategy::ValidateValue(
    const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group, const KeyPathComponent& component,
    const FieldPolicy& policy, const std::string& value) const {
    const UniquenessCheck name = [this, group, component](const std::string& candidate) {
        return IsNameUnique(group, component, candidate);
    };
    return Validate(policy, value, name, kNone, kNone);
}

validation_result::Type AccountGroupValidationStrategy::ValidateValue(
    const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group, const KeyPathComponent& component,
    const FieldPolicy& policy, const std::string& value) const {
    const UniquenessCheck name = [this, group, component](const std::string& candidate) {
        return IsNameUnique(group, component, candidate);
    };
    return Validate(policy, value, name, kNone, kNone);
}

bool AccountGroupValidationStrategy::IsNameUnique(const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group,
                                                  const KeyPathComponent& component, const std::string& value) const {
    RequireName(component, KeyPathNames::Name);
    return IsSoleHolder(m_dao->GetAccountsDatabase()->FindWebAccountGroupGuidsByName(value, true), group->GetGuid());
}

bool AccountGroupValidationStrategy::IsNameUnique(const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group,
                                                  const KeyPathComponent& component, const std::string& value) const {
    RequireName(component, KeyPathNames::Name);
    return IsSoleHolder(m_dao->GetAccountsDatabase()->FindAppAccountGroupGuidsByName(value, true), group->GetGuid());
}

validation_result::Type LoginValidationStrategy::ValidateValue(const boost::shared_ptr<vlt::dao::ILogin>& login,
                                                               const KeyPathComponent& component,
                                                               const FieldPolicy& policy,
                                                               const std::string& value) const {
    const UniquenessCheck userName = [this, login, component](const std::string& candidate) {
        return IsUserNameUnique(login, component, candidate);
    };
    return Validate(policy, value, kNone, userName, kNone);
}

bool LoginValidationStrategy::IsUserNameUnique(const boost::shared_ptr<vlt::dao::ILogin>& login,
                                               const KeyPathComponent& component, const std::string& value) const {
    RequireName(component, KeyPathNames::UserName);
    const auto database = m_dao->GetAccountsDatabase();
    const vlt::dao::Guid own = login->GetGuid();

    // The other logins of every account this login is linked to.
    std::vector<vlt::dao::Guid> siblings;
    for (const vlt::dao::Guid& linkGuid : login->GetAccountLinkGuids(true)) {
        const auto link = database->GetAccountLogin(linkGuid);
        if (!link) continue;
        const auto account = database->GetAccount(link->GetAccount());
        if (!account || account->IsDeleted()) continue;
        for (const vlt::dao::Guid& siblingLinkGuid : account->GetAccountLoginGuids(true)) {
            const auto siblingLink = database->GetAccountLogin(siblingLinkGuid);
            if (siblingLink && siblingLink->GetLogin() != own) siblings.push_back(siblingLink->GetLogin());
        }
    }
    for (const vlt::dao::Guid& guid : siblings) {
        const auto sibling = database->GetLogin(guid);
        if (sibling && !sibling->IsDeleted() && sibling->GetUserName() == value) return false;
    }
    return true;
}

}  // namespace vlt::validator
