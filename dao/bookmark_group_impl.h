#pragma once

#include "dao/group_impl.h"
#include "dao/igroup.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// A bookmark group: rows in "entries" (entry_table "groups"), "groups" (group_table
// "bookmarks") and "bookmark_groups" (its parent). Its members are the rows of "bookmarks"
// and of "bookmark_groups" that name it as parent.
class BookmarkGroupImpl final : public GroupImpl<IGroup, bookmarks::BookmarkGroup, bookmarks::Bookmark> {
public:
    using GroupImpl::GroupImpl;
};

}  // namespace vlt::dao
