#include "crypto/impl/password_check.h"

#include "crypto/impl/access_token.h"
#include "crypto/impl/sqlite3_exception.h"

namespace vlt::crypto::sqlite {

boost::shared_ptr<IKey> CheckPasswordAndDeriveKey(SQLiteCryptoFile& sideFile, const SafeString8_t& password) {
    // The verifier is the MAC under the page key, so the key is derived once.
    boost::shared_ptr<IKey> key = sideFile.DeriveKey(password);
    const Buffer verifier = sideFile.ComputeVerifier(key);
    if (sideFile.HasVerifier()) {
        if (!sideFile.CheckVerifier(verifier)) {
            throw SQLite3Exception(kIncorrectPassword);
        }
    } else {
        sideFile.SetVerifier(verifier);
        sideFile.Save();
    }
    return key;
}

boost::shared_ptr<IKey> CheckAccessTokenAndTakeKey(const SQLiteCryptoFile& sideFile, const Buffer& token) {
    const Buffer copy = CopyAccessToken(token);
    // A token comes from an open vault, whose side file holds a verifier. A side file
    // without one has no password yet: a token built from its salt alone would open it
    // under a key of the token's choosing.
    if (!sideFile.HasVerifier() ||
        !MatchAccessToken(copy, sideFile.GetVerifier(), sideFile.GetSalt(), sideFile.GetRounds())) {
        throw SQLite3Exception(kInvalidAccessToken);
    }
    return KeyFromAccessToken(copy);
}

}  // namespace vlt::crypto::sqlite
