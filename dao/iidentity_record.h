#pragma once

#include <string>

#include "dao/guid.h"
#include "dao/icrypto_entry.h"
#include "dao/idatabase_entry.h"

namespace vlt::dao {

// One typed field of an identity section: a field-type key, its value and the owning
// section. The values of the types in EncryptedIdentityRecordTypes are stored encrypted
// under the vault's page key; the type held at the moment of a call decides.
class IIdentityRecord : public IDatabaseEntry, public ICryptoEntry {
public:
    virtual std::string GetType() const = 0;
    // Sets the type; a non-empty value whose encryption status changes with it is
    // converted (encrypted or decrypted with the page key); then stamps. Written by Flush.
    virtual void SetType(const std::string& type) = 0;
    // The owning section; the nil GUID when the stored text is empty.
    virtual Guid GetIdentitySection() const = 0;
    // Sets the owning section, then stamps; written by Flush.
    virtual void SetIdentitySection(const Guid& section) = 0;
    // The plain value: decrypted for an encrypted type (DaoCipherException "Cipher
    // exception" when it does not decrypt), as stored otherwise.
    virtual std::string GetValue() const = 0;
    // Stores value, encrypted for an encrypted type (the empty text too), then stamps;
    // written by Flush.
    virtual void SetValue(const std::string& value) = 0;
};

}  // namespace vlt::dao
