#pragma once

#include <string>
#include <vector>

#include "dao/guid.h"
#include "dao/idatabase_entry.h"
#include "dao/igroupable_entry.h"

namespace vlt::dao {

// A stored group of one record family: a named folder of the family's entries and of
// further groups of the family. Three rows under one GUID: its entries row (entry_table
// "groups"), its row of the shared table "groups" (name, comment, and group_table, the
// family's member table) and its row of the family's group table (the parent link). A
// group is itself groupable; each family's tree hangs under a root group with a fixed GUID.
class IGroup : public IDatabaseEntry, public IGroupableEntry {
public:
    virtual std::string GetName() const = 0;
    // Sets the name, then stamps (also when it does not change).
    virtual void SetName(const std::string& name) = 0;
    virtual std::string GetComment() const = 0;
    // Sets the comment, then stamps.
    virtual void SetComment(const std::string& comment) = 0;
    // The GUIDs of the family's entries whose parent is this group, over every connection,
    // each once, ascending by their bytes; skipDeleted leaves out those marked deleted.
    virtual std::vector<Guid> GetChildEntries(bool skipDeleted) const = 0;
    // The same for the family's groups whose parent is this group.
    virtual std::vector<Guid> GetChildGroups(bool skipDeleted) const = 0;
};

}  // namespace vlt::dao
