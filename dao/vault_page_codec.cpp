#include "dao/vault_page_codec.h"

#include <cstring>

#include "crypto/impl/sqlite3_exception.h"

namespace vlt::crypto::sqlite {

namespace {

constexpr std::size_t kSaltSize = 16;
constexpr std::int32_t kSqliteMismatch = 25;

int ReservedFor(int pageSize) {
    const int rest = pageSize % 16;
    return rest == 0 ? 16 : rest;
}

}  // namespace

VaultPageCodec::VaultPageCodec(const Buffer& salt, boost::shared_ptr<ICrypto> crypto,
                               boost::shared_ptr<IPasswordBasedCrypto> passwordBasedCrypto,
                               boost::shared_ptr<IHashedMessageAuthenticationCode> hmac, int pageSize)
    : m_crypto(std::move(crypto)),
      m_passwordBasedCrypto(std::move(passwordBasedCrypto)),
      m_hmac(std::move(hmac)),
      m_pageSize(pageSize),
      m_reserved(ReservedFor(pageSize)) {
    if (salt.size() != kSaltSize || !m_crypto || pageSize <= m_reserved) {
        throw SQLite3Exception(kInvalidArguments);
    }
    m_salt.assign(salt.begin(), salt.end());
    // Room for the whole page plus the cipher's padding block, so that no page operation
    // allocates after this.
    m_page.reserve(static_cast<std::size_t>(m_pageSize) + 32);
    m_page.assign(static_cast<std::size_t>(m_pageSize), 0);
}

void VaultPageCodec::SetKey(int kind, boost::shared_ptr<IKey> key) {
    std::lock_guard<std::mutex> lock(m_keyMutex);
    switch (kind) {
    case kReadKey:
        m_readKey = std::move(key);
        break;
    case kWriteKey:
        m_writeKey = std::move(key);
        break;
    case kBothKeys:
        m_readKey = key;
        m_writeKey = std::move(key);
        m_comingKey.reset();
        break;
    default:
        break;
    }
}

void VaultPageCodec::SetComingKey(boost::shared_ptr<IKey> key) {
    std::lock_guard<std::mutex> lock(m_keyMutex);
    m_comingKey = std::move(key);
}

boost::shared_ptr<IKey> VaultPageCodec::GetKey(int kind) const {
    std::lock_guard<std::mutex> lock(m_keyMutex);
    if (kind == kReadKey) return m_readKey;
    if (kind == kWriteKey) return m_writeKey;
    return {};
}

boost::shared_ptr<IKey> VaultPageCodec::KeyFor(int kind) const {
    if (kind != kReadKey && kind != kWriteKey) {
        throw SQLite3Exception(kInvalidArguments);
    }
    return GetKey(kind);
}

Buffer VaultPageCodec::IvForOffset(std::uint32_t offsetWord) const {
    Buffer iv(m_salt.begin(), m_salt.end());
    std::uint32_t word = static_cast<std::uint32_t>(iv[0]) | (static_cast<std::uint32_t>(iv[1]) << 8) |
                         (static_cast<std::uint32_t>(iv[2]) << 16) | (static_cast<std::uint32_t>(iv[3]) << 24);
    word ^= offsetWord;
    iv[0] = static_cast<unsigned char>(word);
    iv[1] = static_cast<unsigned char>(word >> 8);
    iv[2] = static_cast<unsigned char>(word >> 16);
    iv[3] = static_cast<unsigned char>(word >> 24);
    return iv;
}

Buffer VaultPageCodec::PageIv(std::uint32_t pageNo) const {
    return IvForOffset((pageNo - 1u) * static_cast<std::uint32_t>(m_pageSize));
}

const Buffer& VaultPageCodec::EncryptAt(int kind, const unsigned char* page, std::uint32_t offsetWord) {
    const boost::shared_ptr<IKey> key = KeyFor(kind);
    const Buffer iv = IvForOffset(offsetWord);
    if (!key || iv.size() != kSaltSize) {
        throw SQLite3Exception(kSqliteInternal);
    }
    const std::size_t content = static_cast<std::size_t>(m_pageSize - m_reserved);
    m_page.resize(content);
    std::memcpy(m_page.data(), page, content);
    m_crypto->Encrypt(key, iv, m_page);
    if (m_page.size() != static_cast<std::size_t>(m_pageSize)) {
        throw SQLite3Exception(kSqliteMismatch);
    }
    return m_page;
}

bool VaultPageCodec::DecryptInto(const boost::shared_ptr<IKey>& key, const Buffer& iv, const unsigned char* page) {
    m_page.resize(static_cast<std::size_t>(m_pageSize));
    std::memcpy(m_page.data(), page, m_page.size());
    return m_crypto->TryDecrypt(key, iv, m_page) && m_page.size() == static_cast<std::size_t>(m_pageSize - m_reserved);
}

const Buffer& VaultPageCodec::DecryptAt(int kind, const unsigned char* page, std::uint32_t offsetWord) {
    const boost::shared_ptr<IKey> key = KeyFor(kind);
    const Buffer iv = IvForOffset(offsetWord);
    if (!key || iv.size() != kSaltSize) {
        throw SQLite3Exception(kSqliteInternal);
    }
    if (!DecryptInto(key, iv, page)) {
        const bool cipherFailed = m_page.size() == static_cast<std::size_t>(m_pageSize);
        boost::shared_ptr<IKey> current;
        boost::shared_ptr<IKey> coming;
        if (kind == kReadKey) {
            std::lock_guard<std::mutex> lock(m_keyMutex);
            current = m_readKey;
            coming = m_comingKey;
        }
        if (current && current != key && DecryptInto(current, iv, page)) {
            // The key was switched while this page was on its way.
        } else if (coming && DecryptInto(coming, iv, page)) {
            // The file was re-keyed by another connection a moment ago.
            std::lock_guard<std::mutex> lock(m_keyMutex);
            if (m_comingKey == coming) {
                m_readKey = coming;
                m_writeKey = coming;
                m_comingKey.reset();
            }
        } else {
            throw SQLite3Exception(cipherFailed ? kSqliteError : kSqliteMismatch);
        }
    }
    m_page.resize(static_cast<std::size_t>(m_pageSize), 0);
    return m_page;
}

const Buffer& VaultPageCodec::EncryptPage(int kind, const unsigned char* page, std::uint32_t pageNo) {
    return EncryptAt(kind, page, (pageNo - 1u) * static_cast<std::uint32_t>(m_pageSize));
}

const Buffer& VaultPageCodec::DecryptPage(int kind, const unsigned char* page, std::uint32_t pageNo) {
    return DecryptAt(kind, page, (pageNo - 1u) * static_cast<std::uint32_t>(m_pageSize));
}

void VaultPageCodec::JournalMask(const unsigned char* lastCipherBlock, unsigned char mask[4]) const {
    const boost::shared_ptr<IKey> key = GetKey(kReadKey);
    if (!key) throw SQLite3Exception(kSqliteInternal);
    // CBC over an empty message is one block: AES(key, IV xor padding block), a keyed
    // function of the IV.
    const Buffer iv(lastCipherBlock, lastCipherBlock + kSaltSize);
    Buffer block;
    m_crypto->Encrypt(key, iv, block);
    if (block.size() < 4) throw SQLite3Exception(kSqliteMismatch);
    std::memcpy(mask, block.data(), 4);
}

bool VaultPageCodec::Decrypts(const boost::shared_ptr<IKey>& key, const unsigned char* page,
                              std::uint32_t offsetWord) const {
    if (!key) return false;
    Buffer data(page, page + m_pageSize);
    return m_crypto->TryDecrypt(key, IvForOffset(offsetWord), data) &&
           data.size() == static_cast<std::size_t>(m_pageSize - m_reserved);
}

}  // namespace vlt::crypto::sqlite
