#pragma once

#include "dao/guid.h"

namespace vlt::dao {

// The facet of an entry that lies in a group of its family (accounts, secure memos,
// bookmarks, addresses, bank cards, and the groups themselves). Never deleted through this
// facet.
class IGroupableEntry {
public:
    // The parent group's GUID; the nil GUID when the stored text is empty (root groups
    // store the nil GUID's text).
    virtual Guid GetParentGroup() const = 0;
    // Sets the parent group's GUID text, then stamps the entry; written by Flush.
    virtual void SetParentGroup(const Guid& group) = 0;

protected:
    ~IGroupableEntry() = default;
};

}  // namespace vlt::dao
