#pragma once

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/ikey.h"

namespace vlt::crypto {

// Symmetric encryption, random bytes and digest. One stateless provider serves the whole
// process (GetCryptoProvider); all operations are safe to call from several threads.
class ICrypto {
public:
    virtual ~ICrypto() = default;

    // AES-256-CBC with PKCS#7 padding, in place: data's plaintext is replaced by its
    // ciphertext, 16 * (n / 16 + 1) bytes for n bytes of plaintext. The first 16 bytes of
    // iv are the IV. Throws VltCryptoException "CryptoOSX::Encrypt() failed".
    virtual void Encrypt(const boost::shared_ptr<IKey>& key, const Buffer& iv, Buffer& data) const = 0;

    // The reverse of Encrypt, in place. Returns false on any failure (length not a multiple
    // of 16, bad padding after decryption, missing key or IV); data then keeps its size but
    // its content is undefined. Never throws because of its input.
    virtual bool TryDecrypt(const boost::shared_ptr<IKey>& key, const Buffer& iv, Buffer& data) const = 0;

    // count bytes from the system's cryptographically secure random source.
    virtual Buffer Random(unsigned int count) const = 0;

    // SHA-256 of data (32 bytes). Throws VltCryptoException "CryptoOSX::Hash() failed".
    virtual Buffer Hash(const Buffer& data) const = 0;
};

}  // namespace vlt::crypto
