#pragma once

#include <string>
#include <vector>

#include "dao/guid.h"
#include "dao/idatabase_entry.h"

namespace vlt::dao {

// An identity: a named container with an active mark. Its content lies in its sections
// (identity_sections rows naming it), which hold its records; the identity itself never
// reads or writes them. Section look-ups walk every connection; excludeDeleted leaves out
// the sections marked deleted.
class IIdentity : public IDatabaseEntry {
public:
    virtual std::string GetName() const = 0;
    // Sets the name, then stamps; written by Flush.
    virtual void SetName(const std::string& name) = 0;
    virtual bool IsActive() const = 0;
    // Sets the active mark, then stamps; written by Flush.
    virtual void SetActive(bool active) = 0;
    // The GUIDs of the identity's sections, each once, ascending by their bytes.
    virtual std::vector<Guid> GetSectionGuids(bool excludeDeleted) const = 0;
    // The same for its sections of one type (compared exactly).
    virtual std::vector<Guid> GetSectionGuidsByType(const std::string& type, bool excludeDeleted) const = 0;
    // The GUID of one section of that type: the first connection that has an acceptable
    // one answers; the nil GUID when none does.
    virtual Guid GetSectionGuidByType(const std::string& type, bool excludeDeleted) const = 0;
};

}  // namespace vlt::dao
