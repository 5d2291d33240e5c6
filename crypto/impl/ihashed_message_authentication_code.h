#pragma once

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/ikey.h"

namespace vlt::crypto {

// HMAC-SHA256 (RFC 2104); results are 32 bytes.
class IHashedMessageAuthenticationCode {
public:
    virtual ~IHashedMessageAuthenticationCode() = default;

    // HMAC of data keyed with the key's bytes.
    virtual Buffer CalculateHmacByImportedKey(const boost::shared_ptr<IKey>& key, const Buffer& data) const = 0;

    // HMAC of data keyed with the given bytes (any length, empty included).
    virtual Buffer CalculateHmacByPlainTextKey(const Buffer& key, const Buffer& data) const = 0;
};

}  // namespace vlt::crypto
