#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/icrypto.h"
#include "crypto/impl/ikey.h"
#include "dao/base64.h"
#include "dao/database.h"

namespace vlt::dao {

// The cipher of the vault's encrypted columns (login passwords, secure memo contents, the
// values of the encrypted identity record types and of bank-card records), one for all of
// them. A stored value is the Base64 text (dao/base64.h) of a fresh random 16-byte IV
// followed by the AES-256-CBC/PKCS#7 ciphertext of the text's bytes: 44 characters for 0 to
// 15 bytes, 64 for 16 to 31, 88 for 32 to 47. The empty stored text stands for an empty
// value that was never encrypted. The key is the page key of the working connection
// (GetCryptoKey), or the keys a re-encryption is given; the provider is always the
// working connection's page codec's. There is no integrity tag: a wrong key shows only when
// the padding does not check out.
//
// Every intermediate byte string (IV, the copy of the text, ciphertext, joined and decoded
// bytes) lives in page-locked memory that is wiped when released; only the text handed in
// and the text handed out are ordinary strings. Nothing is cached: the provider and the key
// are looked up on every call.
//
// The working connection is the first element of connections: std::out_of_range for an
// empty list, DaoAccessViolationException "Access violation" when it is gone.

// The crypto provider, respectively the current key, of the working connection's page
// codec. vlt::crypto::sqlite::SQLite3Exception 1002 "A crypto codec isn't set" when it has
// no codec, the lookup's own code for any other failure.
boost::shared_ptr<vlt::crypto::ICrypto> GetCryptoProvider(const ConnectionList& connections);
boost::shared_ptr<vlt::crypto::IKey> GetCryptoKey(const ConnectionList& connections);

// The stored text of plaintext under key. The provider's failure propagates
// (VltCryptoException "CryptoOSX::Encrypt() failed").
std::string EncryptValue(const ConnectionList& connections, const boost::shared_ptr<vlt::crypto::IKey>& key,
                         const std::string& plaintext);

// The plaintext of a stored text under key. The empty text gives the empty text at once,
// touching no connection. A text that decodes to fewer than 16 bytes: std::exception (no
// message); a value that does not decrypt: DaoCipherException "Cipher exception".
std::string DecryptValue(const ConnectionList& connections, const boost::shared_ptr<vlt::crypto::IKey>& key,
                         const std::string& stored);

// A stored text moved from oldKey to newKey (the ICryptoEntry::ReEncrypt of every kind):
// decrypted with oldKey, encrypted with newKey under a fresh IV; the plaintext never leaves
// page-locked memory. The empty text decrypts to the empty text and comes back encrypted
// (44 characters). The failures of DecryptValue and EncryptValue; on failure the caller
// keeps its stored text.
std::string ReEncryptValue(const ConnectionList& connections, const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                           const boost::shared_ptr<vlt::crypto::IKey>& oldKey, const std::string& stored);

}  // namespace vlt::dao
