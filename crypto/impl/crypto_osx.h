#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "crypto/impl/icrypto.h"
#include "crypto/impl/ihashed_message_authentication_code.h"
#include "crypto/impl/ipassword_based_crypto.h"

namespace vlt::crypto {

// The one crypto provider of the process, over OpenSSL's libcrypto (EVP): AES-256-CBC with
// PKCS#7 padding, SHA-256, HMAC-SHA256, and PBKDF2 built on its own HMAC face. It keeps no
// state, so all threads share it without a lock. Obtain it through the getters of
// crypto_providers.h; DeriveKey needs it to be owned by a shared pointer.
class CryptoOSX : public ICrypto,
                  public IPasswordBasedCrypto,
                  public IHashedMessageAuthenticationCode,
                  public boost::enable_shared_from_this<CryptoOSX> {
public:
    void Encrypt(const boost::shared_ptr<IKey>& key, const Buffer& iv, Buffer& data) const override;
    bool TryDecrypt(const boost::shared_ptr<IKey>& key, const Buffer& iv, Buffer& data) const override;
    Buffer Random(unsigned int count) const override;
    Buffer Hash(const Buffer& data) const override;

    Buffer CalculateHmacByImportedKey(const boost::shared_ptr<IKey>& key, const Buffer& data) const override;
    Buffer CalculateHmacByPlainTextKey(const Buffer& key, const Buffer& data) const override;

    boost::shared_ptr<IKey> DeriveKey(const SafeString8_t& password, const Buffer& salt,
                                      unsigned int rounds) const override;
};

}  // namespace vlt::crypto
