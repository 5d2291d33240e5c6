#include "bl/entity_deleter.h"

#include <vector>

#include "code_contracts/pointer_contracts.h"
#include "dao/vault_schema.h"

namespace vlt::bl::helpers {

namespace {

// The entries of each group family: how one is found and the family's root group.
template <class EntityGroupType>
struct GroupFamily;

template <>
struct GroupFamily<vlt::dao::IWebAccountGroup> {
    static boost::shared_ptr<vlt::dao::IWebAccount> GetChild(vlt::dao::IAccountsDatabase& database,
                                                             const vlt::dao::Guid& guid) {
        return database.GetWebAccount(guid);
    }
    static const vlt::dao::Guid& Root() { return vlt::dao::RootWebAccountGroupGuid(); }
};

template <>
struct GroupFamily<vlt::dao::IAppAccountGroup> {
    static boost::shared_ptr<vlt::dao::IAppAccount> GetChild(vlt::dao::IAccountsDatabase& database,
                                                             const vlt::dao::Guid& guid) {
        return database.GetAppAccount(guid);
    }
    static const vlt::dao::Guid& Root() { return vlt::dao::RootAppAccountGroupGuid(); }
};

template <>
struct GroupFamily<vlt::dao::IGroup> {
    static boost::shared_ptr<vlt::dao::ISecureMemo> GetChild(vlt::dao::ISecureMemosDatabase& database,
                                                             const vlt::dao::Guid& guid) {
        return database.GetSecureMemo(guid);
    }
    static const vlt::dao::Guid& Root() { return vlt::dao::RootSecureMemoGroupGuid(); }
};

template <class Record>
void MarkDeleted(const boost::shared_ptr<Record>& record) {
    record->SetDeleted(true);
    record->Flush();
}

template <class EntityDatabaseType, class EntityGroupType>
void DeleteGroup(const boost::shared_ptr<EntityDatabaseType>& database,
                 const boost::shared_ptr<EntityGroupType>& group) {
    EntityGroupReplacer::ReplaceAllChildrenToRootGroup(database, group);
    MarkDeleted(group);
}

}  // namespace

template <class EntityDatabaseType, class EntityGroupType>
void EntityGroupReplacer::ReplaceAllChildrenToRootGroup(boost::shared_ptr<EntityDatabaseType> database,
                                                        boost::shared_ptr<EntityGroupType> group) {
    constexpr bool kSkipDeleted = false;
    const std::vector<vlt::dao::Guid> children = group->GetChildEntries(kSkipDeleted);
    for (const vlt::dao::Guid& guid : children) {
        const auto currentChild = GroupFamily<EntityGroupType>::GetChild(*database, guid);
        CODE_CONTRACTS_NOT_NULL(currentChild, code_contracts::InvariantViolationException);
        // Moving an entry out of a removed group is no change of the entry: it keeps its
        // modification time, but is sent to the cloud again.
        const vlt::dao::PosixTime modified = currentChild->GetModifiedTime();
        currentChild->SetParentGroup(GroupFamily<EntityGroupType>::Root());
        currentChild->SetSynchronized(false);
        currentChild->SetModifiedTime(modified);
        currentChild->Flush();
    }
}

template void EntityGroupReplacer::ReplaceAllChildrenToRootGroup<vlt::dao::IAccountsDatabase, vlt::dao::IWebAccountGroup>(
    boost::shared_ptr<vlt::dao::IAccountsDatabase>, boost::shared_ptr<vlt::dao::IWebAccountGroup>);
template void EntityGroupReplacer::ReplaceAllChildrenToRootGroup<vlt::dao::IAccountsDatabase, vlt::dao::IAppAccountGroup>(
    boost::shared_ptr<vlt::dao::IAccountsDatabase>, boost::shared_ptr<vlt::dao::IAppAccountGroup>);
template void EntityGroupReplacer::ReplaceAllChildrenToRootGroup<vlt::dao::ISecureMemosDatabase, vlt::dao::IGroup>(
    boost::shared_ptr<vlt::dao::ISecureMemosDatabase>, boost::shared_ptr<vlt::dao::IGroup>);

void DeleteWebAccount(boost::shared_ptr<vlt::dao::IAccountsDatabase>, boost::shared_ptr<vlt::dao::IWebAccount> record) {
    MarkDeleted(record);
}

void DeleteAppAccount(boost::shared_ptr<vlt::dao::IAccountsDatabase>, boost::shared_ptr<vlt::dao::IAppAccount> record) {
    MarkDeleted(record);
}

void DeleteLogin(boost::shared_ptr<vlt::dao::IAccountsDatabase>, boost::shared_ptr<vlt::dao::ILogin> record) {
    MarkDeleted(record);
}

void DeleteSecureMemo(boost::shared_ptr<vlt::dao::ISecureMemosDatabase>,
                      boost::shared_ptr<vlt::dao::ISecureMemo> record) {
    MarkDeleted(record);
}

void DeleteIdentity(boost::shared_ptr<vlt::dao::IIdentitiesDatabase>, boost::shared_ptr<vlt::dao::IIdentity> record) {
    MarkDeleted(record);
}

void DeleteWebAccountGroup(boost::shared_ptr<vlt::dao::IAccountsDatabase> database,
                           boost::shared_ptr<vlt::dao::IWebAccountGroup> record) {
    DeleteGroup(database, record);
}

void DeleteAppAccountGroup(boost::shared_ptr<vlt::dao::IAccountsDatabase> database,
                           boost::shared_ptr<vlt::dao::IAppAccountGroup> record) {
    DeleteGroup(database, record);
}

void DeleteSecureMemoGroup(boost::shared_ptr<vlt::dao::ISecureMemosDatabase> database,
                           boost::shared_ptr<vlt::dao::IGroup> record) {
    DeleteGroup(database, record);
}

}  // namespace vlt::bl::helpers
