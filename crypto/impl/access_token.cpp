#include "crypto/impl/access_token.h"

#include <algorithm>

#include <openssl/crypto.h>

#include "crypto/impl/crypto_key.h"
#include "crypto/impl/sqlite3_exception.h"

namespace vlt::crypto::sqlite {
namespace {

constexpr std::size_t kVerifierOffset = 0;
constexpr std::size_t kVerifierSize = 32;
constexpr std::size_t kSaltOffset = 32;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kRoundsOffset = 48;
constexpr std::size_t kKeyOffset = 52;
constexpr std::size_t kKeySize = 32;

}  // namespace

Buffer MakeAccessToken(const Buffer& verifier, const Buffer& salt, std::uint32_t rounds,
                       const boost::shared_ptr<IKey>& key) {
    if (verifier.size() != kVerifierSize || salt.size() != kSaltSize || !key || key->GetData().size() != kKeySize) {
        throw SQLite3Exception(kInvalidArguments);
    }
    Buffer token;
    token.reserve(kAccessTokenSize);
    token.insert(token.end(), verifier.begin(), verifier.end());
    token.insert(token.end(), salt.begin(), salt.end());
    for (int shift = 0; shift < 32; shift += 8) {
        token.push_back(static_cast<unsigned char>(rounds >> shift));
    }
    token.insert(token.end(), key->GetData().begin(), key->GetData().end());
    return token;
}

Buffer CopyAccessToken(const Buffer& token) {
    if (token.size() != kAccessTokenSize) {
        throw SQLite3Exception(kInvalidAccessToken);
    }
    return Buffer(token);
}

bool MatchAccessToken(const Buffer& token, const Buffer& verifier, const Buffer& salt, std::uint32_t rounds) {
    if (token.size() != kAccessTokenSize || verifier.size() != kVerifierSize || salt.size() != kSaltSize) {
        return false;
    }
    unsigned char roundsBytes[4];
    for (int k = 0; k < 4; ++k) {
        roundsBytes[k] = static_cast<unsigned char>(rounds >> (8 * k));
    }
    // Constant-time comparisons: the token carries secret material.
    const bool verifierEqual = CRYPTO_memcmp(token.data() + kVerifierOffset, verifier.data(), kVerifierSize) == 0;
    const bool saltEqual = CRYPTO_memcmp(token.data() + kSaltOffset, salt.data(), kSaltSize) == 0;
    const bool roundsEqual = CRYPTO_memcmp(token.data() + kRoundsOffset, roundsBytes, 4) == 0;
    return verifierEqual && saltEqual && roundsEqual;
}

boost::shared_ptr<IKey> KeyFromAccessToken(const Buffer& token) {
    if (token.size() != kAccessTokenSize) {
        throw SQLite3Exception(kInvalidAccessToken);
    }
    const Buffer keyBytes(token.begin() + kKeyOffset, token.begin() + kKeyOffset + kKeySize);
    return CreateKeyFromData(keyBytes);
}

}  // namespace vlt::crypto::sqlite
