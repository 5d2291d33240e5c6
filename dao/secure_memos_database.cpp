#include "dao/secure_memos_database.h"

#include "dao/guid_listings.h"
#include "dao/vault_schema.h"

namespace vlt::dao {

SecureMemosDatabase::SecureMemosDatabase(const ConnectionList& connections,
                                         const boost::shared_ptr<NotificationCenter>& center,
                                         const boost::shared_ptr<Journal>& journal)
    : GroupedEntriesDatabase(connections, center, journal, RootSecureMemoGroupGuid()) {}

boost::shared_ptr<ISecureMemo> SecureMemosDatabase::GetSecureMemo(const Guid& guid) { return LoadMember(guid); }

boost::shared_ptr<IGroup> SecureMemosDatabase::GetSecureMemoGroup(const Guid& guid) { return LoadGroup(guid); }

boost::shared_ptr<IGroup> SecureMemosDatabase::GetRootSecureMemoGroup() { return LoadRootGroup(); }

boost::shared_ptr<ISecureMemo> SecureMemosDatabase::CreateSecureMemo(const std::string& name, const Guid& parentGroup,
                                                                     const Guid& guid) {
    return CreateMember(name, parentGroup, guid);
}

boost::shared_ptr<IGroup> SecureMemosDatabase::CreateSecureMemoGroup(const Guid& parentGroup,
                                                                     const std::string& name, const Guid& guid) {
    return CreateGroup(parentGroup, name, guid);
}

std::vector<Guid> SecureMemosDatabase::GetAllSecureMemoGuids(bool excludeDeleted) {
    return AllMembers(excludeDeleted);
}

std::vector<Guid> SecureMemosDatabase::FindSecureMemoGuidsByName(const std::string& name, bool excludeDeleted) {
    return MembersByName(name, excludeDeleted);
}

std::vector<Guid> SecureMemosDatabase::FindSecureMemoGroupGuidsByName(const std::string& name,
                                                                      bool excludeDeleted) {
    return GroupsByName(name, excludeDeleted);
}

std::vector<Guid> SecureMemosDatabase::GetAllSecureMemoGroupGuids(bool excludeDeleted) {
    return AllGroups(excludeDeleted);
}

std::vector<Guid> SecureMemosDatabase::FindEntryGuidsByKey(const std::string& key, bool excludeDeleted) {
    return ListEntryGuidsByKey(GetConnections(), nullptr, excludeDeleted, key);
}

void SecureMemosDatabase::SubscribeSecureMemoEvents(IEvents<ISecureMemo>* events) { SubscribeMembers(events); }

void SecureMemosDatabase::SubscribeSecureMemoGroupEvents(IEvents<IGroup>* events) { SubscribeGroups(events); }

void SecureMemosDatabase::UnsubscribeSecureMemoEvents(IEvents<ISecureMemo>* events) { UnsubscribeMembers(events); }

void SecureMemosDatabase::UnsubscribeSecureMemoGroupEvents(IEvents<IGroup>* events) { UnsubscribeGroups(events); }

}  // namespace vlt::dao
