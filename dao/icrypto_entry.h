#pragma once

#include <boost/shared_ptr.hpp>

#include "crypto/impl/ikey.h"

namespace vlt::dao {

// The facet of an entry that keeps values encrypted under the vault's page key (logins,
// secure memos, identity and bank-card records). When the page key changes, the re-key
// moves every such value from the old key to the new one. Never deleted through this facet.
class ICryptoEntry {
public:
    // Decrypts the entry's encrypted values with oldKey, encrypts them with newKey (fresh
    // IVs) and flushes the entry; the time stamp and the synchronization mark stay as they
    // are. A value that does not decrypt: DaoCipherException "Cipher exception", and nothing
    // is changed or written.
    virtual void ReEncrypt(const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                           const boost::shared_ptr<vlt::crypto::IKey>& oldKey) = 0;

protected:
    ~ICryptoEntry() = default;
};

}  // namespace vlt::dao
