#pragma once

#include <cstddef>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/ikey.h"
#include "crypto/impl/vlt_crypto_exception.h"

namespace vlt::crypto {

// A key of exactly N bytes, copied from the data it is made from; its bytes are wiped when
// the key goes (the Buffer's allocator does it).
template <std::size_t N>
class CryptoKey : public IKey {
public:
    static constexpr std::size_t KeySize = N;

    explicit CryptoKey(const Buffer& data) {
        if (data.size() != KeySize) {
            throw VltCryptoException("CryptoKey::CryptoKey() invalid argument");
        }
        m_data.assign(data.begin(), data.end());
    }

    const Buffer& GetData() const override { return m_data; }

private:
    Buffer m_data;
};

// A CryptoKey<32> holding a copy of data, which must hold exactly 32 bytes
// (VltCryptoException "CreateKeyFromData() invalid argument" otherwise).
boost::shared_ptr<IKey> CreateKeyFromData(const Buffer& data);

}  // namespace vlt::crypto
