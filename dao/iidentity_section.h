#pragma once

#include <string>
#include <vector>

#include "dao/guid.h"
#include "dao/idatabase_entry.h"

namespace vlt::dao {

// One typed part of an identity: its personal data ("Identity_Identity"), a credit card
// ("Identity_CreditCard") or a bank account ("Identity_BankAccount"). It names its identity
// and is named by its records; the section itself never reads or writes the records but
// to find them.
class IIdentitySection : public IDatabaseEntry {
public:
    virtual std::string GetName() const = 0;
    // Sets the name, then stamps; written by Flush.
    virtual void SetName(const std::string& name) = 0;
    virtual std::string GetType() const = 0;
    // Sets the type (any text, not checked), then stamps; written by Flush.
    virtual void SetType(const std::string& type) = 0;
    // The owning identity; the nil GUID when the stored text is empty.
    virtual Guid GetIdentity() const = 0;
    // Sets the owning identity, then stamps; written by Flush.
    virtual void SetIdentity(const Guid& identity) = 0;
    // The GUIDs of the section's records over every connection, each once, ascending by
    // their bytes; excludeDeleted leaves out those marked deleted.
    virtual std::vector<Guid> GetRecordGuids(bool excludeDeleted) const = 0;
    // The GUID of the section's record of one type (compared exactly): the first connection
    // that has an acceptable one answers; the nil GUID when none does.
    virtual Guid GetRecordGuidByType(const std::string& type, bool excludeDeleted) const = 0;
};

}  // namespace vlt::dao
