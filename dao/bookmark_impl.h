#pragma once

#include <string>

#include "dao/grouped_entry_impl.h"
#include "dao/ibookmark.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// The stored entry of one bookmark: its entries row (entry_table "bookmarks") and its row of
// "bookmarks" (guid, name, url, parent_group), all plain text. Made with boost::make_shared
// over the connection list, the notification center's bookmark list and the journal.
class BookmarkImpl final : public GroupedEntryImpl<IBookmark, bookmarks::Bookmark> {
public:
    using GroupedEntryImpl::GroupedEntryImpl;

    std::string GetUrl() const override { return m_row.url; }

    void SetUrl(const std::string& url) override {
        m_row.url = url;
        Stamp();
    }
};

}  // namespace vlt::dao
