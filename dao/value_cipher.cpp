#include "dao/value_cipher.h"

#include <cstddef>
#include <exception>

#include "dao/dao_exceptions.h"

namespace vlt::dao {

namespace {

constexpr std::size_t kIvSize = 16;

// The stored text of the bytes of data under key; data is encrypted in place.
std::string EncryptBytes(vlt::crypto::ICrypto& crypto, const boost::shared_ptr<vlt::crypto::IKey>& key,
                         vlt::crypto::Buffer& data) {
    const vlt::crypto::Buffer iv = crypto.Random(kIvSize);
    crypto.Encrypt(key, iv, data);
    vlt::crypto::Buffer joined;
    joined.reserve(iv.size() + data.size());
    joined.insert(joined.end(), iv.begin(), iv.end());
    joined.insert(joined.end(), data.begin(), data.end());
    return EncodeBase64(joined);
}

// The plaintext bytes of a non-empty stored text under key.
vlt::crypto::Buffer DecryptBytes(vlt::crypto::ICrypto& crypto, const boost::shared_ptr<vlt::crypto::IKey>& key,
                                 const std::string& stored) {
    const vlt::crypto::Buffer decoded = DecodeBase64(stored);
    if (decoded.size() < kIvSize) throw std::exception();
    const vlt::crypto::Buffer iv(decoded.begin(), decoded.begin() + kIvSize);
    vlt::crypto::Buffer data;
    // Room for the padding block, so that a later encryption grows the buffer in place.
    data.reserve(decoded.size());
    data.assign(decoded.begin() + kIvSize, decoded.end());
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
    // Room for the padding block, so that the encryption grows the buffer in place.
    data.reserve(plaintext.size() + kIvSize);
    data.assign(plaintext.begin(), plaintext.end());
    return EncryptBytes(*crypto, key, data);
}

std::string DecryptValue(const ConnectionList& connections, const boost::shared_ptr<vlt::crypto::IKey>& key,
                         const std::string& stored) {
    if (stored.empty()) return std::string();
    const boost::shared_ptr<vlt::crypto::ICrypto> crypto = GetCryptoProvider(connections);
    const vlt::crypto::Buffer data = DecryptBytes(*crypto, key, stored);
    return std::string(data.begin(), data.end());
}

std::string ReEncryptValue(const ConnectionList& connections, const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                           const boost::shared_ptr<vlt::crypto::IKey>& oldKey, const std::string& stored) {
    const boost::shared_ptr<vlt::crypto::ICrypto> crypto = GetCryptoProvider(connections);
    vlt::crypto::Buffer data;
    if (!stored.empty()) data = DecryptBytes(*crypto, oldKey, stored);
    data.reserve(data.size() + kIvSize);
    return EncryptBytes(*crypto, newKey, data);
}

}  // namespace vlt::dao
