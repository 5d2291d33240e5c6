#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/icrypto.h"
#include "crypto/impl/ihashed_message_authentication_code.h"
#include "crypto/impl/ipassword_based_crypto.h"
#include "dao/idao.h"
#include "dao/token.h"

namespace vlt::dao {

// Opening the vault: the data-access object over the vault file at path (UTF-8), with a new
// notification center, the vault's tables and root groups created when they are missing.
// The vault file and its "-crypto" side file are created when neither exists. The
// providers are the process-wide ones (vlt::crypto::GetCryptoProvider, ...).
//
// Storage errors of the open and of the table creation are translated:
//   CreateDao:          SQLite3Exception 1003 -> DaoPasswordException "The password is incorrect"
//   CreateDaoWithToken: SQLite3Exception 1004 (and an empty token) ->
//                       DaoInvalidAccessTokenException "The access token is invalid"
//   any other SQLite3Exception -> DaoDatabaseException with the storage error's text
// Every other exception passes unchanged. After a failure nothing stays open.

boost::shared_ptr<IDao> CreateDao(const boost::shared_ptr<vlt::crypto::ICrypto>& crypto,
                                  const boost::shared_ptr<vlt::crypto::IPasswordBasedCrypto>& passwordBasedCrypto,
                                  const boost::shared_ptr<vlt::crypto::IHashedMessageAuthenticationCode>& hmac,
                                  const vlt::crypto::SafeString8_t& password, const std::string& path);

// The same with an access token (IDao::GetAccessToken) instead of the password; the
// token's bytes are taken into page-locked memory that is wiped when the function ends.
boost::shared_ptr<IDao> CreateDaoWithToken(
    const boost::shared_ptr<vlt::crypto::ICrypto>& crypto,
    const boost::shared_ptr<vlt::crypto::IPasswordBasedCrypto>& passwordBasedCrypto,
    const boost::shared_ptr<vlt::crypto::IHashedMessageAuthenticationCode>& hmac,
    const boost::shared_ptr<IToken>& token, const std::string& path);

}  // namespace vlt::dao
