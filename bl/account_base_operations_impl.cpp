#include "bl/account_base_operations_impl.h"

#include <string>

#include "bl/date_time_conversion.h"
#include "bl/entity_deleter.h"
#include "bl/guid_conversion.h"
#include "bl/secret_text.h"
#include "code_contracts/boolean_contracts.h"
#include "code_contracts/pointer_contracts.h"
#include "dao/account_type.h"
#include "dao/iaccount_login.h"
#include "dao/vault_schema.h"
#include "oxa/rtl/text_conversion.h"

namespace vlt::bl::helpers {

namespace {

using code_contracts::InvariantViolationException;
using code_contracts::RequireViolationException;
using vlt::dao::Guid;

constexpr bool kSkipDeleted = true;

// ---- root groups: never named on the entity side ----

Guid RootToNull(const Guid& guid, const Guid& root) { return guid == root ? Guid{} : guid; }
Guid NullToRoot(const Guid& guid, const Guid& root) { return guid.is_nil() ? root : guid; }

Guid WebRootGroupToNull(const Guid& guid) { return RootToNull(guid, vlt::dao::RootWebAccountGroupGuid()); }
Guid NullToWebRootGroup(const Guid& guid) { return NullToRoot(guid, vlt::dao::RootWebAccountGroupGuid()); }
Guid AppRootGroupToNull(const Guid& guid) { return RootToNull(guid, vlt::dao::RootAppAccountGroupGuid()); }
Guid NullToAppRootGroup(const Guid& guid) { return NullToRoot(guid, vlt::dao::RootAppAccountGroupGuid()); }

// ---- enumerations: the apply types must lie in their ranges both ways; the OS type
//      outside 1 to 5 becomes 0 ----

constexpr unsigned kLastUrlApplyType = 7;
constexpr unsigned kLastPathApplyType = 1;

entity::UrlApplyType::Type DaoUrlApplyTypeToBLUrlApplyType(vlt::dao::UrlApplyType::Type type) {
    const auto value = static_cast<unsigned>(type);
    if (value > kLastUrlApplyType)
        CODE_CONTRACTS_IS_FALSE("Invalid value of dao::UrlApplyType enumeration", InvariantViolationException);
    return entity::UrlApplyType::Type::from_value(value);
}

vlt::dao::UrlApplyType::Type BLUrlApplyTypeToDaoUrlApplyType(entity::UrlApplyType::Type type) {
    if (type.value() > kLastUrlApplyType)
        CODE_CONTRACTS_IS_FALSE("Invalid value of dao::UrlApplyType enumeration", InvariantViolationException);
    return static_cast<vlt::dao::UrlApplyType::Type>(type.value());
}

entity::PathApplyType::Type DaoPathApplyTypeToBLPathApplyType(vlt::dao::PathApplyType::Type type) {
    const auto value = static_cast<unsigned>(type);
    if (value > kLastPathApplyType)
        CODE_CONTRACTS_IS_FALSE("Invalid value of dao::PathApplyType enumeration", InvariantViolationException);
    return entity::PathApplyType::Type::from_value(value);
}

vlt::dao::PathApplyType::Type BLPathApplyTypeToDaoPathApplyType(entity::PathApplyType::Type type) {
    if (type.value() > kLastPathApplyType)
        CODE_CONTRACTS_IS_FALSE("Invalid value of dao::PathApplyType enumeration", InvariantViolationException);
    return static_cast<vlt::dao::PathApplyType::Type>(type.value());
}

bool IsKnownOsType(unsigned value) { return value >= entity::OSType::First && value <= entity::OSType::Last; }

entity::OSType::Type DaoOsTypeToBLOsType(int osType) {
    const auto value = static_cast<unsigned>(osType);
    return entity::OSType::Type::from_value(IsKnownOsType(value) ? value : 0u);
}

int BLOsTypeToDaoOsType(entity::OSType::Type osType) {
    return IsKnownOsType(osType.value()) ? static_cast<int>(osType.value()) : 0;
}

// ---- texts ----

oxa::string16_t EntityText(const std::string& text) { return oxa::text::Cast<oxa::string16_t>(text); }
std::string RecordText(const oxa::string16_t& text) { return oxa::text::Cast<std::string>(text); }

// ---- the account kinds' own fields ----

void WriteWebAccountFields(const AccountsDatabasePtr& database, const entity::WebAccountEntity& entity,
                           const boost::shared_ptr<vlt::dao::IWebAccount>& accountRecord) {
    AccountEntityCommonOperations::SetAccountRecordCommonFields(database, accountRecord, entity);
    accountRecord->SetParentGroup(NullToWebRootGroup(ToDaoGuid(entity.parentGroupGuid)));
    accountRecord->SetUrl(RecordText(entity.url));
    accountRecord->SetUrlApplyType(BLUrlApplyTypeToDaoUrlApplyType(entity.urlApplyType));
}

void WriteAppAccountFields(const AccountsDatabasePtr& database, const entity::AppAccountEntity& entity,
                           const boost::shared_ptr<vlt::dao::IAppAccount>& accountRecord) {
    AccountEntityCommonOperations::SetAccountRecordCommonFields(database, accountRecord, entity);
    accountRecord->SetParentGroup(NullToAppRootGroup(ToDaoGuid(entity.parentGroupGuid)));
    accountRecord->SetPath(RecordText(entity.path));
    accountRecord->SetApplyType(BLPathApplyTypeToDaoPathApplyType(entity.pathApplyType));
    accountRecord->SetWindowId(RecordText(entity.windowId));
    accountRecord->SetHardwareId(RecordText(entity.hardwareId));
    accountRecord->SetDeviceName(RecordText(entity.deviceName));
    accountRecord->SetOsType(BLOsTypeToDaoOsType(entity.osType));
}

// ---- groups ----

// The group of the family, or empty: the database's group lookups also find a group of the
// other account family, which is no group of this kind.
template <class Group>
boost::shared_ptr<Group> GroupOfFamily(boost::shared_ptr<Group> group, vlt::dao::AccountType::Type family) {
    if (group && group->GetAccountType() != family) return {};
    return group;
}

template <class Entity, class Group>
Entity FillGroupEntity(const Group& accountGroupRecord) {
    Entity entity;
    entity.guid = ToEntityGuid(accountGroupRecord.GetGuid());
    entity.name = EntityText(accountGroupRecord.GetName());
    return entity;
}

}  // namespace

// ---- common account operations ----

void AccountEntityCommonOperations::FillCommonAccountData(AccountsDatabasePtr accountDatabase,
                                                          boost::shared_ptr<vlt::dao::IAccount> accountRecord,
                                                          entity::AccountEntity& entity) {
    CODE_CONTRACTS_NOT_NULL(accountDatabase, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountRecord, RequireViolationException);
    entity.guid = ToEntityGuid(accountRecord->GetGuid());
    entity.name = EntityText(accountRecord->GetName());
    entity.comment = EntityText(accountRecord->GetComment());
    entity.defaultLogin = GetDefaultLoginGuid(accountDatabase, accountRecord);
    const std::vector<unsigned char> icon = accountRecord->GetIcon();
    entity.icon.assign(icon.begin(), icon.end());
    entity.isAutoactivation = accountRecord->IsAutoActivation();
    entity.isFavorite = accountRecord->IsFavorite();
    entity.isActive = accountRecord->IsActive();
}

oxa::guid_t AccountEntityCommonOperations::GetDefaultLoginGuid(AccountsDatabasePtr accountDatabase,
                                                               boost::shared_ptr<vlt::dao::IAccount> accountRecord) {
    CODE_CONTRACTS_NOT_NULL(accountDatabase, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountRecord, RequireViolationException);
    const Guid defaultLink = accountRecord->GetDefaultLogin();
    if (defaultLink.is_nil()) return oxa::guid_t{};
    // The link is followed as it is, also when it is marked deleted or joins another account.
    const auto accountLogin = accountDatabase->GetAccountLogin(defaultLink);
    CODE_CONTRACTS_NOT_NULL(accountLogin, InvariantViolationException);
    const Guid defaultLoginGuid = accountLogin->GetLogin();
    CODE_CONTRACTS_IS_FALSE(defaultLoginGuid.is_nil(), InvariantViolationException);
    return ToEntityGuid(defaultLoginGuid);
}

void AccountEntityCommonOperations::SetAccountRecordCommonFields(AccountsDatabasePtr accountDatabase,
                                                                 boost::shared_ptr<vlt::dao::IAccount> accountRecord,
                                                                 const entity::AccountEntity& entity) {
    CODE_CONTRACTS_NOT_NULL(accountDatabase, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountRecord, RequireViolationException);
    accountRecord->SetName(RecordText(entity.name));
    accountRecord->SetComment(RecordText(entity.comment));
    accountRecord->SetDefaultLogin(
        GetAccountLoginLink(accountDatabase, accountRecord->GetGuid(), ToDaoGuid(entity.defaultLogin)));
    accountRecord->SetIcon(std::vector<unsigned char>(entity.icon.begin(), entity.icon.end()));
    accountRecord->SetAutoActivation(entity.isAutoactivation);
    accountRecord->SetFavorite(entity.isFavorite);
    accountRecord->SetActive(entity.isActive);
}

Guid AccountEntityCommonOperations::GetAccountLoginLink(AccountsDatabasePtr accountDatabase, const Guid& accountGuid,
                                                        const Guid& loginGuid) {
    CODE_CONTRACTS_NOT_NULL(accountDatabase, RequireViolationException);
    CODE_CONTRACTS_IS_FALSE(accountGuid.is_nil(), RequireViolationException);
    if (loginGuid.is_nil()) return Guid{};
    const auto login = accountDatabase->GetLogin(loginGuid);
    CODE_CONTRACTS_NOT_NULL(login, InvariantViolationException);
    constexpr bool kWithDeleted = false;
    for (const Guid& linkGuid : login->GetAccountLinkGuids(kWithDeleted)) {
        const auto currentAccountLogin = accountDatabase->GetAccountLogin(linkGuid);
        CODE_CONTRACTS_NOT_NULL(currentAccountLogin, InvariantViolationException);
        if (currentAccountLogin->GetAccount() == accountGuid) return linkGuid;
    }
    return Guid{};
}

std::uint32_t AccountEntityCommonOperations::GetActiveEntitiesNumber(AccountsDatabasePtr accountDatabase) {
    CODE_CONTRACTS_NOT_NULL(accountDatabase, RequireViolationException);
    constexpr bool kActive = true;
    return static_cast<std::uint32_t>(accountDatabase->FindWebAccountGuidsByActiveFlag(kActive, kSkipDeleted).size() +
                                      accountDatabase->FindAppAccountGuidsByActiveFlag(kActive, kSkipDeleted).size());
}

// ---- web accounts ----

std::vector<Guid> WebAccountEntityOperations::GetAllEntityGuids(AccountsDatabasePtr database) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->GetWebAccountGuids(kSkipDeleted);
}

WebAccountEntityOperations::RecordPtr WebAccountEntityOperations::GetEntityDaoRecord(AccountsDatabasePtr database,
                                                                                     const Guid& guid) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->GetWebAccount(guid);
}

bool WebAccountEntityOperations::TryGetDependentEntityGuids(AccountsDatabasePtr database, const Guid& parentGuid,
                                                            std::vector<Guid>& guids) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    const auto group = GroupOfFamily(database->GetWebAccountGroup(NullToWebRootGroup(parentGuid)),
                                     vlt::dao::AccountType::Web);
    if (!group) return false;
    guids = group->GetChildGuids(kSkipDeleted);
    return true;
}

WebAccountEntityOperations::RecordPtr WebAccountEntityOperations::CreateEntityDaoRecord(AccountsDatabasePtr database,
                                                                                        const EntityType& entity) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->CreateWebAccount(RecordText(entity.name), NullToWebRootGroup(ToDaoGuid(entity.parentGroupGuid)),
                                      Guid{});
}

WebAccountEntityOperations::EntityType WebAccountEntityOperations::FillEntity(AccountsDatabasePtr database,
                                                                             RecordPtr accountRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountRecord, RequireViolationException);
    EntityType entity;
    AccountEntityCommonOperations::FillCommonAccountData(database, accountRecord, entity);
    entity.parentGroupGuid = ToEntityGuid(WebRootGroupToNull(accountRecord->GetParentGroup()));
    entity.url = EntityText(accountRecord->GetUrl());
    entity.urlApplyType = DaoUrlApplyTypeToBLUrlApplyType(accountRecord->GetUrlApplyType());
    return entity;
}

void WebAccountEntityOperations::UpdateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity,
                                                       RecordPtr accountRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountRecord, RequireViolationException);
    WriteWebAccountFields(database, entity, accountRecord);
    accountRecord->Flush();
}

void WebAccountEntityOperations::SilentUpdateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity,
                                                             RecordPtr accountRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountRecord, RequireViolationException);
    // Every setter stamps the record; the stamp is taken back before anything is stored.
    const vlt::dao::PosixTime modified = accountRecord->GetModifiedTime();
    const bool synchronized = accountRecord->IsSynchronized();
    WriteWebAccountFields(database, entity, accountRecord);
    accountRecord->SetModifiedTime(modified);
    accountRecord->SetSynchronized(synchronized);
    accountRecord->Flush();
}

std::uint32_t WebAccountEntityOperations::GetActiveEntitiesNumber(AccountsDatabasePtr database) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return AccountEntityCommonOperations::GetActiveEntitiesNumber(database);
}

void WebAccountEntityOperations::Remove(AccountsDatabasePtr database, RecordPtr accountRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountRecord, RequireViolationException);
    DeleteWebAccount(database, accountRecord);
}

// ---- application accounts ----

std::vector<Guid> AppAccountEntityOperations::GetAllEntityGuids(AccountsDatabasePtr database) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->GetAppAccountGuids(kSkipDeleted);
}

AppAccountEntityOperations::RecordPtr AppAccountEntityOperations::GetEntityDaoRecord(AccountsDatabasePtr database,
                                                                                     const Guid& guid) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->GetAppAccount(guid);
}

bool AppAccountEntityOperations::TryGetDependentEntityGuids(AccountsDatabasePtr database, const Guid& parentGuid,
                                                            std::vector<Guid>& guids) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    const auto group = GroupOfFamily(database->GetAppAccountGroup(NullToAppRootGroup(parentGuid)),
                                     vlt::dao::AccountType::Application);
    if (!group) return false;
    guids = group->GetChildGuids(kSkipDeleted);
    return true;
}

AppAccountEntityOperations::RecordPtr AppAccountEntityOperations::CreateEntityDaoRecord(AccountsDatabasePtr database,
                                                                                        const EntityType& entity) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->CreateAppAccount(RecordText(entity.name), NullToAppRootGroup(ToDaoGuid(entity.parentGroupGuid)),
                                      Guid{});
}

AppAccountEntityOperations::EntityType AppAccountEntityOperations::FillEntity(AccountsDatabasePtr database,
                                                                             RecordPtr accountRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountRecord, RequireViolationException);
    EntityType entity;
    AccountEntityCommonOperations::FillCommonAccountData(database, accountRecord, entity);
    entity.parentGroupGuid = ToEntityGuid(AppRootGroupToNull(accountRecord->GetParentGroup()));
    entity.path = EntityText(accountRecord->GetPath());
    entity.pathApplyType = DaoPathApplyTypeToBLPathApplyType(accountRecord->GetApplyType());
    entity.windowId = EntityText(accountRecord->GetWindowId());
    entity.hardwareId = EntityText(accountRecord->GetHardwareId());
    entity.deviceName = EntityText(accountRecord->GetDeviceName());
    entity.osType = DaoOsTypeToBLOsType(accountRecord->GetOsType());
    return entity;
}

void AppAccountEntityOperations::UpdateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity,
                                                       RecordPtr accountRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountRecord, RequireViolationException);
    WriteAppAccountFields(database, entity, accountRecord);
    accountRecord->Flush();
}

std::uint32_t AppAccountEntityOperations::GetActiveEntitiesNumber(AccountsDatabasePtr database) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return AccountEntityCommonOperations::GetActiveEntitiesNumber(database);
}

void AppAccountEntityOperations::Remove(AccountsDatabasePtr database, RecordPtr accountRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountRecord, RequireViolationException);
    DeleteAppAccount(database, accountRecord);
}

// ---- logins ----

LoginEntityOperations::RecordPtr LoginEntityOperations::GetEntityDaoRecord(AccountsDatabasePtr database,
                                                                           const Guid& guid) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->GetLogin(guid);
}

bool LoginEntityOperations::TryGetDependentEntityGuids(AccountsDatabasePtr database, const Guid& parentGuid,
                                                       std::vector<Guid>& guids) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    const auto account = database->GetAccount(parentGuid);
    if (!account) return false;
    guids.clear();
    for (const Guid& linkGuid : account->GetAccountLoginGuids(kSkipDeleted)) {
        // A link that cannot be read is passed over.
        if (const auto link = database->GetAccountLogin(linkGuid)) guids.push_back(link->GetLogin());
    }
    return true;
}

LoginEntityOperations::RecordPtr LoginEntityOperations::CreateEntityDaoRecord(AccountsDatabasePtr database,
                                                                              const EntityType& entity) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->CreateLogin(RecordText(entity.login), Guid{});
}

LoginEntityOperations::EntityType LoginEntityOperations::FillEntity(AccountsDatabasePtr database,
                                                                   RecordPtr loginRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(loginRecord, RequireViolationException);
    EntityType entity;
    entity.guid = ToEntityGuid(loginRecord->GetGuid());
    entity.login = EntityText(loginRecord->GetUserName());
    entity.password = ReadSecretText([&] { return loginRecord->GetPassword(); });
    entity.comment = EntityText(loginRecord->GetComment());
    const boost::optional<vlt::dao::PosixTime> expiration = loginRecord->GetExpirationDate();
    entity.exprationDate = expiration ? PtimeToDateTime(*expiration) : 0;
    return entity;
}

void LoginEntityOperations::UpdateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity,
                                                  RecordPtr loginRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(loginRecord, RequireViolationException);
    loginRecord->SetUserName(RecordText(entity.login));
    StoreSecretText(entity.password, [&](const std::string& password) { loginRecord->SetPassword(password); });
    loginRecord->SetComment(RecordText(entity.comment));
    boost::optional<vlt::dao::PosixTime> expiration;
    if (entity.exprationDate != 0) expiration = DateTimeToPtime(entity.exprationDate);
    loginRecord->SetExpirationDate(expiration);
    loginRecord->Flush();
}

void LoginEntityOperations::Remove(AccountsDatabasePtr database, RecordPtr loginRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(loginRecord, RequireViolationException);
    DeleteLogin(database, loginRecord);
}

// ---- web account groups ----

std::vector<Guid> WebAccountGroupEntityOperations::GetAllEntityGuids(AccountsDatabasePtr database) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->GetWebAccountGroupGuids(kSkipDeleted);
}

WebAccountGroupEntityOperations::RecordPtr WebAccountGroupEntityOperations::GetEntityDaoRecord(
    AccountsDatabasePtr database, const Guid& guid) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return GroupOfFamily(database->GetWebAccountGroup(guid), vlt::dao::AccountType::Web);
}

WebAccountGroupEntityOperations::RecordPtr WebAccountGroupEntityOperations::CreateEntityDaoRecord(
    AccountsDatabasePtr database, const EntityType& entity) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->CreateWebAccountGroup(vlt::dao::RootWebAccountGroupGuid(), RecordText(entity.name), Guid{});
}

WebAccountGroupEntityOperations::EntityType WebAccountGroupEntityOperations::FillEntity(
    AccountsDatabasePtr database, RecordPtr accountGroupRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountGroupRecord, RequireViolationException);
    return FillGroupEntity<EntityType>(*accountGroupRecord);
}

void WebAccountGroupEntityOperations::UpdateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity,
                                                            RecordPtr accountGroupRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountGroupRecord, RequireViolationException);
    accountGroupRecord->SetName(RecordText(entity.name));
    accountGroupRecord->Flush();
}

void WebAccountGroupEntityOperations::Remove(AccountsDatabasePtr database, RecordPtr accountGroupRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountGroupRecord, RequireViolationException);
    DeleteWebAccountGroup(database, accountGroupRecord);
}

// ---- application account groups ----

std::vector<Guid> AppAccountGroupEntityOperations::GetAllEntityGuids(AccountsDatabasePtr database) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->GetAppAccountGroupGuids(kSkipDeleted);
}

AppAccountGroupEntityOperations::RecordPtr AppAccountGroupEntityOperations::GetEntityDaoRecord(
    AccountsDatabasePtr database, const Guid& guid) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return GroupOfFamily(database->GetAppAccountGroup(guid), vlt::dao::AccountType::Application);
}

AppAccountGroupEntityOperations::RecordPtr AppAccountGroupEntityOperations::CreateEntityDaoRecord(
    AccountsDatabasePtr database, const EntityType& entity) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->CreateAppAccountGroup(vlt::dao::RootAppAccountGroupGuid(), RecordText(entity.name), Guid{});
}

AppAccountGroupEntityOperations::EntityType AppAccountGroupEntityOperations::FillEntity(
    AccountsDatabasePtr database, RecordPtr accountGroupRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountGroupRecord, RequireViolationException);
    return FillGroupEntity<EntityType>(*accountGroupRecord);
}

void AppAccountGroupEntityOperations::UpdateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity,
                                                            RecordPtr accountGroupRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountGroupRecord, RequireViolationException);
    accountGroupRecord->SetName(RecordText(entity.name));
    accountGroupRecord->Flush();
}

void AppAccountGroupEntityOperations::Remove(AccountsDatabasePtr database, RecordPtr accountGroupRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(accountGroupRecord, RequireViolationException);
    DeleteAppAccountGroup(database, accountGroupRecord);
}

}  // namespace vlt::bl::helpers
