#pragma once

#include <vector>

#include "crypto/impl/safe_allocator.h"

namespace vlt::crypto {

// Bytes of a secret: keys, IVs, salts, digests, MACs, plaintext and ciphertext.
using Buffer = std::vector<unsigned char, SafeAllocator<unsigned char>>;

// A secret text in UTF-8 (the master password); every element is text, no terminator.
using SafeString8_t = std::vector<char, SafeAllocator<char>>;

}  // namespace vlt::crypto
