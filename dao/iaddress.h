#pragma once

#include <string>
#include <vector>

#include "dao/guid.h"
#include "dao/idatabase_entry.h"
#include "dao/igroupable_entry.h"

namespace vlt::dao {

// A stored address: its entries row and its addresses row (name, parent group, default and
// active flags). Its fields are address records (IEntryRecord) whose owner is the address.
// Setters change the object only and stamp it; Flush writes them. Nothing keeps the default
// flag unique among the addresses.
class IAddress : public IDatabaseEntry, public IGroupableEntry {
public:
    virtual std::string GetName() const = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual bool IsDefault() const = 0;
    virtual void SetDefault(bool isDefault) = 0;
    virtual bool IsActive() const = 0;
    virtual void SetActive(bool active) = 0;
    // The GUIDs of the address's records over every connection, each once, ascending by
    // their bytes; skipDeleted leaves out those marked deleted.
    virtual std::vector<Guid> GetRecords(bool skipDeleted) const = 0;
    // The GUID of a record of the address with that type: the first connection that has one
    // answers (the last such row it gives); the nil GUID when none has.
    virtual Guid FindRecord(const std::string& type, bool skipDeleted) const = 0;
};

}  // namespace vlt::dao
