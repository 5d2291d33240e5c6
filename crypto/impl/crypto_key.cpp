#include "crypto/impl/crypto_key.h"

#include <boost/make_shared.hpp>

namespace vlt::crypto {

boost::shared_ptr<IKey> CreateKeyFromData(const Buffer& data) {
    if (data.size() != CryptoKey<32>::KeySize) {
        throw VltCryptoException("CreateKeyFromData() invalid argument");
    }
    return boost::make_shared<CryptoKey<32>>(data);
}

}  // namespace vlt::crypto
