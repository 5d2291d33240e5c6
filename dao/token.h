#pragma once

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"

namespace vlt::dao {

// The vault's access token as it travels through the system: the bytes that open the vault
// file again without the master password. The bytes never leave page-locked memory.
class IToken {
public:
    virtual ~IToken() = default;

    // A new page-locked copy of the token bytes; the caller's copy is wiped when freed.
    virtual vlt::crypto::Buffer GetValue() const = 0;
};

// Holds a page-locked copy of the token bytes, any length (the data-access object's tokens
// are the 84 bytes of the encrypted connection). The bytes never change; the buffer's
// allocator wipes and unlocks the whole block when the token is destroyed.
class TokenImpl : public IToken {
public:
    explicit TokenImpl(const vlt::crypto::Buffer& value);

    vlt::crypto::Buffer GetValue() const override;

private:
    const vlt::crypto::Buffer value_;
};

// A token holding a page-locked copy of value.
boost::shared_ptr<IToken> CreateToken(const vlt::crypto::Buffer& value);

}  // namespace vlt::dao
