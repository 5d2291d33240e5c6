#pragma once

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/ikey.h"
#include "crypto/impl/sqlite_crypto_file.h"

namespace vlt::crypto::sqlite {

// The password check of an open: the password's verifier must equal the side file's
// (1003 "Incorrect database password" otherwise, the side file untouched). A side file
// without a verifier takes this password's verifier and is saved: the first password that
// opens a new vault becomes its password. Returns the page key.
boost::shared_ptr<IKey> CheckPasswordAndDeriveKey(SQLiteCryptoFile& sideFile, const SafeString8_t& password);

// The token check of an open: the token must hold 84 bytes and the side file's verifier,
// salt and rounds, and the side file must hold a verifier (1004 otherwise). Returns the
// page key the token carries.
boost::shared_ptr<IKey> CheckAccessTokenAndTakeKey(const SQLiteCryptoFile& sideFile, const Buffer& token);

}  // namespace vlt::crypto::sqlite
