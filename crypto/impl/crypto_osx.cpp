#include "crypto/impl/crypto_osx.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <boost/make_shared.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "crypto/impl/crypto_key.h"
#include "crypto/impl/crypto_providers.h"
#include "crypto/impl/pbkdf2.h"
#include "crypto/impl/vlt_crypto_exception.h"

namespace vlt::crypto {
namespace {

constexpr std::size_t kAesKeySize = 32;
constexpr std::size_t kBlockSize = 16;
constexpr std::size_t kDigestSize = 32;

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Runs AES-256-CBC with PKCS#7 padding over data[0, length) in place; the output may take
// up to length + 16 bytes of data. Returns the output length, or -1 on any failure.
long RunCipher(bool encrypt, const Buffer& key, const Buffer& iv, unsigned char* data, std::size_t length) {
    if (key.size() != kAesKeySize || iv.size() < kBlockSize || length > static_cast<std::size_t>(INT32_MAX) - 32) {
        return -1;
    }
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) {
        return -1;
    }
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
        return -1;
    }
    // EVP permits in-place operation when input and output begin at the same address.
    int produced = 0;
    if (EVP_CipherUpdate(context.get(), data, &produced, data, static_cast<int>(length)) != 1) {
        return -1;
    }
    int last = 0;
    if (EVP_CipherFinal_ex(context.get(), data + produced, &last) != 1) {
        return -1;
    }
    return static_cast<long>(produced) + last;
}

}  // namespace

void CryptoOSX::Encrypt(const boost::shared_ptr<IKey>& key, const Buffer& iv, Buffer& data) const {
    if (!key) {
        throw VltCryptoException("CryptoOSX::Encrypt() failed");
    }
    const std::size_t n = data.size();
    // Room for the padding block; the growth goes through the wiping allocator.
    data.resize(n + 2 * kBlockSize, 0);
    const long produced = RunCipher(true, key->GetData(), iv, data.data(), n);
    if (produced < 0) {
        throw VltCryptoException("CryptoOSX::Encrypt() failed");
    }
    data.resize(static_cast<std::size_t>(produced));
}

bool CryptoOSX::TryDecrypt(const boost::shared_ptr<IKey>& key, const Buffer& iv, Buffer& data) const {
    const std::size_t n = data.size();
    if (!key || n == 0 || n % kBlockSize != 0) {
        return false;
    }
    // Decryption never produces more than its input; the final block is written behind the
    // bytes already produced, so the buffer's own n bytes suffice.
    const long produced = RunCipher(false, key->GetData(), iv, data.data(), n);
    if (produced < 0) {
        return false;
    }
    data.resize(static_cast<std::size_t>(produced));
    return true;
}

Buffer CryptoOSX::Random(unsigned int count) const {
    Buffer result(count);
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = ::getrandom(result.data() + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled < count && RAND_bytes(result.data() + filled, static_cast<int>(count - filled)) != 1) {
        // No secure random source at all: never hand out predictable bytes.
        throw VltCryptoException("CryptoOSX::Random() failed");
    }
    return result;
}

Buffer CryptoOSX::Hash(const Buffer& data) const {
    Buffer digest(kDigestSize);
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != kDigestSize) {
        throw VltCryptoException("CryptoOSX::Hash() failed");
    }
    return digest;
}

Buffer CryptoOSX::CalculateHmacByImportedKey(const boost::shared_ptr<IKey>& key, const Buffer& data) const {
    if (!key) {
        throw VltCryptoException("CryptoOSX::CalculateHmac() failed");
    }
    return CalculateHmacByPlainTextKey(key->GetData(), data);
}

Buffer CryptoOSX::CalculateHmacByPlainTextKey(const Buffer& key, const Buffer& data) const {
    Buffer mac(kDigestSize);
    unsigned int length = 0;
    // HMAC() with an empty key needs a non-null key pointer on some OpenSSL versions.
    static const unsigned char kEmpty = 0;
    const unsigned char* keyBytes = key.empty() ? &kEmpty : key.data();
    const unsigned char* dataBytes = data.empty() ? &kEmpty : data.data();
    if (HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()), dataBytes, data.size(), mac.data(), &length) ==
            nullptr ||
        length != kDigestSize) {
        // Only a failure inside the library itself (memory) lands here.
        throw VltCryptoException("CryptoOSX::CalculateHmac() failed");
    }
    return mac;
}

boost::shared_ptr<IKey> CryptoOSX::DeriveKey(const SafeString8_t& password, const Buffer& salt,
                                             unsigned int rounds) const {
    // Throws boost::bad_weak_ptr when the provider is not owned by a shared pointer.
    boost::shared_ptr<const CryptoOSX> self = shared_from_this();
    PseudoRandomFunction prf(self, static_cast<const IHashedMessageAuthenticationCode*>(self.get()));
    const Buffer passwordBytes(password.begin(), password.end());
    const Buffer derived = GetPbkdf2Key(prf, passwordBytes, salt, rounds, 32);
    return CreateKeyFromData(derived);
}

namespace {

boost::shared_ptr<CryptoOSX> GetOSXCryptoProvider() {
    static const boost::shared_ptr<CryptoOSX> cryptoProvider = boost::make_shared<CryptoOSX>();
    return cryptoProvider;
}

}  // namespace

boost::shared_ptr<ICrypto> GetCryptoProvider() {
    return GetOSXCryptoProvider();
}

boost::shared_ptr<IPasswordBasedCrypto> GetPasswordBasedCryptoProvider() {
    return GetOSXCryptoProvider();
}

boost::shared_ptr<IHashedMessageAuthenticationCode> GetHMACProvider() {
    return GetOSXCryptoProvider();
}

}  // namespace vlt::crypto
