#pragma once

#include <string>

#include "dao/guid.h"
#include "dao/icrypto_entry.h"
#include "dao/idatabase_entry.h"

namespace vlt::dao {

// One typed field of a bank card or of an address: a record with a field-type key (type),
// the field's text (value) and the GUID of the card or address it belongs to (owner), in
// the family's record table. The owner is only a GUID text: nothing checks that it exists,
// and removing or marking the owner leaves its records alone. Setters change the object
// only and stamp it; Flush writes them.
//
// Bank-card record values are kept encrypted under the vault's page key (GetValue decrypts,
// SetValue encrypts, ReEncrypt moves them to a new key); address record values are stored
// as given and their ReEncrypt does nothing.
class IEntryRecord : public IDatabaseEntry, public ICryptoEntry {
public:
    // The nil GUID when the stored owner text is empty.
    virtual Guid GetOwner() const = 0;
    virtual void SetOwner(const Guid& owner) = 0;
    virtual std::string GetType() const = 0;
    virtual void SetType(const std::string& type) = 0;
    // The value in plain text.
    virtual std::string GetValue() const = 0;
    // Takes the value in plain text.
    virtual void SetValue(const std::string& value) = 0;
};

}  // namespace vlt::dao
