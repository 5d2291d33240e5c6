#pragma once

#include <string>

#include "dao/column_text.h"
#include "dao/entry_impl.h"
#include "dao/guid.h"

namespace vlt::dao {

// The stored entry of a kind that has a name and lies in a group of its family (secure
// memos, bookmarks): Row holds the text columns name and parent_group. The name is stored
// as given; the parent group as its GUID text (the nil GUID as its all-zero text), and an
// empty text reads as the nil GUID. The setters change the object and stamp it; Flush
// writes them.
template <typename I, typename Row>
class GroupedEntryImpl : public EntryImpl<I, Row> {
public:
    using EntryImpl<I, Row>::EntryImpl;

    std::string GetName() const override { return this->m_row.name; }

    void SetName(const std::string& name) override {
        this->m_row.name = name;
        this->Stamp();
    }

    // boost::bad_lexical_cast when the stored text is no GUID.
    Guid GetParentGroup() const override { return StringToGuid(this->m_row.parent_group); }

    void SetParentGroup(const Guid& group) override {
        this->m_row.parent_group = GuidToString(group);
        this->Stamp();
    }
};

}  // namespace vlt::dao
