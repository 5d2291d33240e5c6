#pragma once

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/ikey.h"

namespace vlt::crypto {

// Key derivation from a password.
class IPasswordBasedCrypto {
public:
    virtual ~IPasswordBasedCrypto() = default;

    // PBKDF2 with HMAC-SHA256 over the password's UTF-8 bytes, 32-byte key. An empty salt
    // or zero rounds throw the contract exceptions of GetPbkdf2Key.
    virtual boost::shared_ptr<IKey> DeriveKey(const SafeString8_t& password, const Buffer& salt,
                                              unsigned int rounds) const = 0;
};

}  // namespace vlt::crypto
