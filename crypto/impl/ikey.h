#pragma once

#include "crypto/impl/buffer.h"

namespace vlt::crypto {

// A symmetric key as an opaque, immutable, shared object.
class IKey {
public:
    virtual ~IKey() = default;
    // The key bytes, owned by the key and valid as long as it lives.
    virtual const Buffer& GetData() const = 0;
};

}  // namespace vlt::crypto
