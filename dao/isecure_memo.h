#pragma once

#include <string>

#include "dao/icrypto_entry.h"
#include "dao/idatabase_entry.h"
#include "dao/igroupable_entry.h"

namespace vlt::dao {

// A secure memo: a named note of the vault in a memo group, whose text is stored encrypted
// under the vault's page key on top of the page encryption. The plain text exists only in
// what GetContent returns and SetContent takes; the entry holds the stored form.
class ISecureMemo : public IDatabaseEntry, public IGroupableEntry, public ICryptoEntry {
public:
    virtual std::string GetName() const = 0;
    // Sets the name, then stamps; written by Flush.
    virtual void SetName(const std::string& name) = 0;
    // The content decrypted with the page key of the working connection; the empty text
    // when nothing is stored. DaoCipherException "Cipher exception" when it does not
    // decrypt.
    virtual std::string GetContent() const = 0;
    // Encrypts content with the page key of the working connection (a fresh IV each time,
    // the empty text included), then stamps; written by Flush.
    virtual void SetContent(const std::string& content) = 0;
};

}  // namespace vlt::dao
