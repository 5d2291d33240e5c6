#include "dao/bookmarks_database.h"

#include "dao/guid_listings.h"
#include "dao/vault_schema.h"

namespace vlt::dao {

BookmarksDatabase::BookmarksDatabase(const ConnectionList& connections,
                                     const boost::shared_ptr<NotificationCenter>& center,
                                     const boost::shared_ptr<Journal>& journal)
    : GroupedEntriesDatabase(connections, center, journal, RootBookmarkGroupGuid()) {}

boost::shared_ptr<IBookmark> BookmarksDatabase::GetBookmark(const Guid& guid) { return LoadMember(guid); }

boost::shared_ptr<IGroup> BookmarksDatabase::GetBookmarkGroup(const Guid& guid) { return LoadGroup(guid); }

boost::shared_ptr<IGroup> BookmarksDatabase::GetRootBookmarkGroup() { return LoadRootGroup(); }

boost::shared_ptr<IBookmark> BookmarksDatabase::CreateBookmark(const std::string& name, const Guid& parentGroup,
                                                               const Guid& guid) {
    return CreateMember(name, parentGroup, guid);
}

boost::shared_ptr<IGroup> BookmarksDatabase::CreateBookmarkGroup(const Guid& parentGroup, const std::string& name,
                                                                 const Guid& guid) {
    return CreateGroup(parentGroup, name, guid);
}

std::vector<Guid> BookmarksDatabase::GetAllBookmarkGuids(bool excludeDeleted) { return AllMembers(excludeDeleted); }

std::vector<Guid> BookmarksDatabase::FindBookmarkGuidsByName(const std::string& name, bool excludeDeleted) {
    return MembersByName(name, excludeDeleted);
}

std::vector<Guid> BookmarksDatabase::FindBookmarkGroupGuidsByName(const std::string& name, bool excludeDeleted) {
    return GroupsByName(name, excludeDeleted);
}

std::vector<Guid> BookmarksDatabase::GetAllBookmarkGroupGuids(bool excludeDeleted) { return AllGroups(excludeDeleted); }

std::vector<Guid> BookmarksDatabase::FindEntryGuidsByKey(const std::string& key, bool excludeDeleted) {
    return ListEntryGuidsByKey(GetConnections(), Copied(), excludeDeleted, key);
}

void BookmarksDatabase::SubscribeBookmarkEvents(IEvents<IBookmark>* events) { SubscribeMembers(events); }

void BookmarksDatabase::SubscribeBookmarkGroupEvents(IEvents<IGroup>* events) { SubscribeGroups(events); }

void BookmarksDatabase::UnsubscribeBookmarkEvents(IEvents<IBookmark>* events) { UnsubscribeMembers(events); }

void BookmarksDatabase::UnsubscribeBookmarkGroupEvents(IEvents<IGroup>* events) { UnsubscribeGroups(events); }

}  // namespace vlt::dao
