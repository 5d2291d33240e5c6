#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/ikey.h"

namespace vlt::crypto::sqlite {

// An access token opens the vault without the password as long as the side file keeps the
// same verifier, salt and rounds. Layout, 84 bytes:
//   0..31 verifier | 32..47 salt | 48..51 rounds (little-endian) | 52..83 page key
constexpr std::size_t kAccessTokenSize = 84;

// Builds a token. 1001 when the verifier is not 32 bytes, the salt not 16 bytes or the key
// missing or not 32 bytes.
Buffer MakeAccessToken(const Buffer& verifier, const Buffer& salt, std::uint32_t rounds,
                       const boost::shared_ptr<IKey>& key);

// A copy of the token; 1004 unless it holds 84 bytes.
Buffer CopyAccessToken(const Buffer& token);

// True when the token's verifier, salt and rounds equal the given ones (false for a token
// of the wrong size).
bool MatchAccessToken(const Buffer& token, const Buffer& verifier, const Buffer& salt, std::uint32_t rounds);

// The page key held in bytes 52-83; 1004 unless the token holds 84 bytes.
boost::shared_ptr<IKey> KeyFromAccessToken(const Buffer& token);

}  // namespace vlt::crypto::sqlite
