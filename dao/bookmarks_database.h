#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/bookmark_group_impl.h"
#include "dao/bookmark_impl.h"
#include "dao/database.h"
#include "dao/grouped_entries_database.h"
#include "dao/guid.h"
#include "dao/ibookmarks_database.h"
#include "dao/journal.h"
#include "dao/notification_center.h"

namespace vlt::dao {

// The bookmarks database of one data-access object, made with boost::make_shared over the
// data-access object's connection list, notification center and journal (none for the one
// over the vault file). Bookmarks are BookmarkImpl entries (table "bookmarks"), bookmark
// groups BookmarkGroupImpl entries (group_table "bookmarks", table "bookmark_groups"), under
// the root group RootBookmarkGroupGuid(). Every listing applies the journal. Group
// deletions are carried down as GroupedEntriesDatabase tells.
class BookmarksDatabase final
    : public GroupedEntriesDatabase<IBookmarksDatabase, BookmarkImpl, BookmarkGroupImpl, NotificationCenter::kBookmarks,
                                    NotificationCenter::kBookmarkGroups> {
public:
    BookmarksDatabase(const ConnectionList& connections, const boost::shared_ptr<NotificationCenter>& center,
                      const boost::shared_ptr<Journal>& journal);

    boost::shared_ptr<IBookmark> GetBookmark(const Guid& guid) override;
    boost::shared_ptr<IGroup> GetBookmarkGroup(const Guid& guid) override;
    boost::shared_ptr<IGroup> GetRootBookmarkGroup() override;
    boost::shared_ptr<IBookmark> CreateBookmark(const std::string& name, const Guid& parentGroup,
                                                const Guid& guid) override;
    boost::shared_ptr<IGroup> CreateBookmarkGroup(const Guid& parentGroup, const std::string& name,
                                                  const Guid& guid) override;
    std::vector<Guid> GetAllBookmarkGuids(bool excludeDeleted) override;
    std::vector<Guid> FindBookmarkGuidsByName(const std::string& name, bool excludeDeleted) override;
    std::vector<Guid> FindBookmarkGroupGuidsByName(const std::string& name, bool excludeDeleted) override;
    std::vector<Guid> GetAllBookmarkGroupGuids(bool excludeDeleted) override;
    std::vector<Guid> FindEntryGuidsByKey(const std::string& key, bool excludeDeleted) override;
    void SubscribeBookmarkEvents(IEvents<IBookmark>* events) override;
    void SubscribeBookmarkGroupEvents(IEvents<IGroup>* events) override;
    void UnsubscribeBookmarkEvents(IEvents<IBookmark>* events) override;
    void UnsubscribeBookmarkGroupEvents(IEvents<IGroup>* events) override;
};

}  // namespace vlt::dao
