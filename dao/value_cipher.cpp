#include "dao/value_cipher.h"

#include <cstddef>
#include <exception>
#include <utility>

#include "dao/dao_exceptions.h"

namespace vlt::dao {

namespace {

constexpr std::size_t kIvSize = 16;
constexpr std::size_t kBlockSize = 16;

// The stored text of the plaintext bytes in data under key (data is encrypted in place).
std::string EncryptBytes(const vlt::crypto::ICrypto& crypto, const boost::shared_ptr<vlt::crypto::IKey>& key,
                         vlt::crypto::Buffer data) {
    const vlt::crypto::Buffer iv = crypto.Random(kIvSize);
    // Room for the padding block, so that the encryption grows the buffer in place.
    data.reserve(data.size() + kBlockSize);
    crypto.Encrypt(key, iv, data);
    vlt::crypto::Buffer joined;
    joined.reserve(iv.size() + data.size());
    joined.insert(joined.end(), iv.begin(), iv.end());
    joined.insert(joined.end(), data.begin(), data.end());
    return EncodeBase64(joined);
}

// The plaintext bytes of a non-empty stored text under key.
vlt::crypto::Buffer DecryptBytes(const vlt::crypto::ICrypto& crypto, const boost::shared_ptr<vlt::crypto::IKey>& key,
                                 const std::string& stored) {
    const vlt::crypto::Buffer decoded = DecodeBase64(stored);
    if (decoded.size() < kIvSize) throw std::exception();
    const vlt::crypto::Buffer iv(decoded.begin(), decoded.begin() + kIvSize);
    vlt::crypto::Buffer data(decoded.begin() + kIvSize, decoded.end());
    if (!crypto.TryDecrypt(key, iv, data)) throw DaoCipherException();
    return data;
}

}  // namespace

boost::shared_ptr<vlt::crypto::ICrypto> GetCryptoProvider(const ConnectionList& connections) {
    return Database::LockConnection(connections)->GetCrypto();
}

boost::shared_ptr<vlt::crypto::IKey> GetCryptoKey(const ConnectionList& connections) {
    return Database::LockConnection(connections)->GetKey();
}

std::string EncryptValue(const ConnectionList& connections, const boost::shared_ptr<vlt::crypto::IKey>& key,
                         const std::string& plaintext) {
    const boost::shared_ptr<vlt::crypto::ICrypto> crypto = GetCryptoProvider(connections);
    vlt::crypto::Buffer data;
    data.reserve(plaintext.size() + kBlockSize);
    data.assign(plaintext.begin(), plaintext.end());
    return EncryptBytes(*crypto, key, std::move(data));
}

std::string DecryptValue(const ConnectionList& connections, const boost::shared_ptr<vlt::crypto::IKey>& key,
                         const std::string& stored) {
    if (stored.empty()) return std::string();
    const boost::shared_ptr<vlt::crypto::ICrypto> crypto = GetCryptoProvider(connections);
    const vlt::crypto::Buffer plain = DecryptBytes(*crypto, key, stored);
    return std::string(plain.begin(), plain.end());
}

std::string ReEncryptValue(const ConnectionList& connections, const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                           const boost::shared_ptr<vlt::crypto::IKey>& oldKey, const std::string& stored) {
    const boost::shared_ptr<vlt::crypto::ICrypto> crypto = GetCryptoProvider(connections);
    vlt::crypto::Buffer plain;
    if (!stored.empty()) plain = DecryptBytes(*crypto, oldKey, stored);
    return EncryptBytes(*crypto, newKey, std::move(plain));
}

}  // namespace vlt::dao
