// The translation between the entity values of the accounts family and the records of the
// accounts database: one class of static operations per stored kind, each a trait of the
// generic entity operations (bl/base_operations.h), and the parts that web and application
// accounts share.
//
// Every operation works on the database its caller hands in (the vault's or a transaction's
// working copy). A null database or record is a require violation ("database" in the kind
// classes, "accountDatabase" in the common operations; "accountRecord", "loginRecord",
// "accountGroupRecord"). Texts cross as UTF-16 on the entity side and multibyte (UTF-8) on
// the record side; a text that does not convert throws std::bad_cast. Nothing but the
// creation of a record is stored before the record's Flush.
//
// Root groups: a null parentGroupGuid in an entity stands for the fixed root group of its
// family, and the root group's GUID in a record reads back as null.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "bl/entity/account_entities.h"
#include "dao/guid.h"
#include "dao/iaccount.h"
#include "dao/iaccount_group.h"
#include "dao/iaccounts_database.h"
#include "dao/iapp_account.h"
#include "dao/ilogin.h"
#include "dao/iweb_account.h"
#include "oxa/rtl/guid.h"

namespace vlt::bl::helpers {

using AccountsDatabasePtr = boost::shared_ptr<vlt::dao::IAccountsDatabase>;

// The operations that the web and application account kinds share.
struct AccountEntityCommonOperations {
    // The common fields of the account record into entity (all but parentGroupGuid).
    static void FillCommonAccountData(AccountsDatabasePtr accountDatabase,
                                      boost::shared_ptr<vlt::dao::IAccount> accountRecord,
                                      entity::AccountEntity& entity);

    // The GUID of the login behind the account's default account-login link; null when the
    // account has none. A default link that does not exist ("accountLogin") or names a null
    // login ("defaultLoginGuid.is_nil()") is an invariant violation.
    static oxa::guid_t GetDefaultLoginGuid(AccountsDatabasePtr accountDatabase,
                                           boost::shared_ptr<vlt::dao::IAccount> accountRecord);

    // Writes the common fields of entity (all but the parent group) into the record; the
    // default login becomes the link between this account and that login, or null when they
    // are not linked. Does not flush.
    static void SetAccountRecordCommonFields(AccountsDatabasePtr accountDatabase,
                                             boost::shared_ptr<vlt::dao::IAccount> accountRecord,
                                             const entity::AccountEntity& entity);

    // The first link (by GUID, links marked deleted included) that joins the account and the
    // login; null when loginGuid is null or none does. A null accountGuid is a require
    // violation; a login that does not exist ("login") and a listed link that cannot be
    // read ("currentAccountLogin") are invariant violations.
    static vlt::dao::Guid GetAccountLoginLink(AccountsDatabasePtr accountDatabase, const vlt::dao::Guid& accountGuid,
                                              const vlt::dao::Guid& loginGuid);

    // Web and application accounts whose active flag is set and that are not marked
    // deleted.
    static std::uint32_t GetActiveEntitiesNumber(AccountsDatabasePtr accountDatabase);
};

struct WebAccountEntityOperations {
    using EntityDatabaseType = vlt::dao::IAccountsDatabase;
    using EntityDaoRecordType = vlt::dao::IWebAccount;
    using EntityType = entity::WebAccountEntity;
    using RecordPtr = boost::shared_ptr<EntityDaoRecordType>;

    // The web accounts not marked deleted, ascending by GUID.
    static std::vector<vlt::dao::Guid> GetAllEntityGuids(AccountsDatabasePtr database);
    static RecordPtr GetEntityDaoRecord(AccountsDatabasePtr database, const vlt::dao::Guid& guid);
    // The accounts (not marked deleted) of the web account group parentGuid (null: the root
    // group); false, guids untouched, when there is no such group.
    static bool TryGetDependentEntityGuids(AccountsDatabasePtr database, const vlt::dao::Guid& parentGuid,
                                           std::vector<vlt::dao::Guid>& guids);
    // A new stored record (random GUID, the entity's own is ignored) with the entity's name
    // and parent group; the other fields are for UpdateEntityDaoRecord.
    static RecordPtr CreateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity);
    static EntityType FillEntity(AccountsDatabasePtr database, RecordPtr accountRecord);
    // Writes every field and flushes: the record is stamped and due for synchronization.
    static void UpdateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity,
                                      RecordPtr accountRecord);
    // The same writes, but the record keeps its modification time and synchronized mark.
    static void SilentUpdateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity,
                                            RecordPtr accountRecord);
    static std::uint32_t GetActiveEntitiesNumber(AccountsDatabasePtr database);
    static void Remove(AccountsDatabasePtr database, RecordPtr accountRecord);
};

struct AppAccountEntityOperations {
    using EntityDatabaseType = vlt::dao::IAccountsDatabase;
    using EntityDaoRecordType = vlt::dao::IAppAccount;
    using EntityType = entity::AppAccountEntity;
    using RecordPtr = boost::shared_ptr<EntityDaoRecordType>;

    static std::vector<vlt::dao::Guid> GetAllEntityGuids(AccountsDatabasePtr database);
    static RecordPtr GetEntityDaoRecord(AccountsDatabasePtr database, const vlt::dao::Guid& guid);
    static bool TryGetDependentEntityGuids(AccountsDatabasePtr database, const vlt::dao::Guid& parentGuid,
                                           std::vector<vlt::dao::Guid>& guids);
    static RecordPtr CreateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity);
    static EntityType FillEntity(AccountsDatabasePtr database, RecordPtr accountRecord);
    static void UpdateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity,
                                      RecordPtr accountRecord);
    static std::uint32_t GetActiveEntitiesNumber(AccountsDatabasePtr database);
    static void Remove(AccountsDatabasePtr database, RecordPtr accountRecord);
};

struct LoginEntityOperations {
    using EntityDatabaseType = vlt::dao::IAccountsDatabase;
    using EntityDaoRecordType = vlt::dao::ILogin;
    using EntityType = entity::LoginEntity;
    using RecordPtr = boost::shared_ptr<EntityDaoRecordType>;

    static RecordPtr GetEntityDaoRecord(AccountsDatabasePtr database, const vlt::dao::Guid& guid);
    // The logins of the links (not marked deleted) of the web or application account
    // parentGuid, in link order; false, guids untouched, when there is no such account.
    static bool TryGetDependentEntityGuids(AccountsDatabasePtr database, const vlt::dao::Guid& parentGuid,
                                           std::vector<vlt::dao::Guid>& guids);
    static RecordPtr CreateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity);
    static EntityType FillEntity(AccountsDatabasePtr database, RecordPtr loginRecord);
    static void UpdateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity, RecordPtr loginRecord);
    static void Remove(AccountsDatabasePtr database, RecordPtr loginRecord);
};

// Account groups: only their GUID and name cross; new groups lie under the root group.
struct WebAccountGroupEntityOperations {
    using EntityDatabaseType = vlt::dao::IAccountsDatabase;
    using EntityDaoRecordType = vlt::dao::IWebAccountGroup;
    using EntityType = entity::WebAccountGroupEntity;
    using RecordPtr = boost::shared_ptr<EntityDaoRecordType>;

    // Never the root group.
    static std::vector<vlt::dao::Guid> GetAllEntityGuids(AccountsDatabasePtr database);
    // Also finds the root group.
    static RecordPtr GetEntityDaoRecord(AccountsDatabasePtr database, const vlt::dao::Guid& guid);
    static RecordPtr CreateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity);
    static EntityType FillEntity(AccountsDatabasePtr database, RecordPtr accountGroupRecord);
    static void UpdateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity,
                                      RecordPtr accountGroupRecord);
    // Moves the group's accounts to the root group, then marks the group deleted.
    static void Remove(AccountsDatabasePtr database, RecordPtr accountGroupRecord);
};

struct AppAccountGroupEntityOperations {
    using EntityDatabaseType = vlt::dao::IAccountsDatabase;
    using EntityDaoRecordType = vlt::dao::IAppAccountGroup;
    using EntityType = entity::AppAccountGroupEntity;
    using RecordPtr = boost::shared_ptr<EntityDaoRecordType>;

    static std::vector<vlt::dao::Guid> GetAllEntityGuids(AccountsDatabasePtr database);
    static RecordPtr GetEntityDaoRecord(AccountsDatabasePtr database, const vlt::dao::Guid& guid);
    static RecordPtr CreateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity);
    static EntityType FillEntity(AccountsDatabasePtr database, RecordPtr accountGroupRecord);
    static void UpdateEntityDaoRecord(AccountsDatabasePtr database, const EntityType& entity,
                                      RecordPtr accountGroupRecord);
    static void Remove(AccountsDatabasePtr database, RecordPtr accountGroupRecord);
};

}  // namespace vlt::bl::helpers
