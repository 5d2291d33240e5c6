#pragma once

#include <boost/shared_ptr.hpp>

#include "crypto/impl/icrypto.h"
#include "crypto/impl/ihashed_message_authentication_code.h"
#include "crypto/impl/ipassword_based_crypto.h"

namespace vlt::crypto {

// The process-wide crypto provider, one object behind all three faces. It is made on the
// first call and lives until the process ends; repeated calls return the same object.
boost::shared_ptr<ICrypto> GetCryptoProvider();
boost::shared_ptr<IPasswordBasedCrypto> GetPasswordBasedCryptoProvider();
boost::shared_ptr<IHashedMessageAuthenticationCode> GetHMACProvider();

}  // namespace vlt::crypto
