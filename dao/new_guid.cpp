#include "dao/new_guid.h"

#include <algorithm>
#include <cstddef>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/crypto_providers.h"
#include "crypto/impl/icrypto.h"

namespace vlt::dao {

Guid NewGuid() {
    // The provider draws from getrandom (thread-safe); a static's first use is thread-safe.
    static const boost::shared_ptr<vlt::crypto::ICrypto> source = vlt::crypto::GetCryptoProvider();
    const vlt::crypto::Buffer random = source->Random(static_cast<unsigned int>(Guid::static_size()));
    Guid guid{};
    std::copy(random.begin(), random.end(), guid.begin());
    guid.data[6] = static_cast<std::uint8_t>((guid.data[6] & 0x0F) | 0x40);
    guid.data[8] = static_cast<std::uint8_t>((guid.data[8] & 0x3F) | 0x80);
    return guid;
}

Guid NewGuidIfNil(const Guid& guid) { return guid.is_nil() ? NewGuid() : guid; }

}  // namespace vlt::dao
