#include "crypto/impl/sqlite_crypto_file.h"

#include <algorithm>
#include <utility>

#include <openssl/crypto.h>

#include "crypto/impl/durable_file.h"
#include "crypto/impl/sqlite3_exception.h"

namespace vlt::crypto::sqlite {
namespace {

// Side files are 56 bytes; bytes past them are kept on rewrite, up to this much.
constexpr std::size_t kMaxSideFileRead = 64 * 1024;

void AppendLittleEndian(Buffer& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

std::uint32_t ReadLittleEndian(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

SQLiteCryptoFile::SQLiteCryptoFile(std::string fileName, boost::shared_ptr<ICrypto> crypto,
                                   boost::shared_ptr<IPasswordBasedCrypto> passwordBasedCrypto,
                                   boost::shared_ptr<IHashedMessageAuthenticationCode> hmac)
    : m_crypto(std::move(crypto)),
      m_passwordBasedCrypto(std::move(passwordBasedCrypto)),
      m_hmac(std::move(hmac)),
      m_fileName(std::move(fileName)) {
    if (!m_crypto || !m_passwordBasedCrypto || !m_hmac || m_fileName.empty()) {
        throw SQLite3Exception(kInvalidArguments);
    }
    Load();
}

void SQLiteCryptoFile::Load() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // A name that neither reads nor takes a new file (a dangling link) ends the attempts.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Buffer content;
        if (ReadFileHead(m_fileName, kFileSize, content)) {
            if (content.size() < kFileSize) {
                throw SQLite3Exception(kSqliteIoErrShortRead);
            }
            Parse(content);
            return;
        }
        // Only a side file that does not exist is made anew. One that exists but cannot be
        // read is reported: replacing it would change the salt and lose the vault. Of two
        // opens creating it at once, one wins and the other reads the winner's file.
        Reset();
        if (CreateFileDurably(m_fileName, Serialize(m_verifier, m_salt, m_rounds))) {
            return;
        }
    }
    throw SQLite3Exception(kSqliteCantOpen);
}

void SQLiteCryptoFile::ParseContent(const Buffer& content, Buffer& verifier, Buffer& salt, std::uint32_t& rounds) {
    if (content.size() != kFileSize) {
        throw SQLite3Exception(kInvalidArguments);
    }
    Buffer newVerifier(content.begin() + 4, content.begin() + 36);
    Buffer newSalt(content.begin() + 36, content.begin() + 52);
    const std::uint32_t newRounds = ReadLittleEndian(content.data() + 52);
    if (ReadLittleEndian(content.data()) != kSignature) {
        throw SQLite3Exception(kSqliteCorrupt);
    }
    verifier = std::move(newVerifier);
    salt = std::move(newSalt);
    rounds = newRounds;
}

void SQLiteCryptoFile::Parse(const Buffer& content) {
    ParseContent(content, m_verifier, m_salt, m_rounds);
}

Buffer SQLiteCryptoFile::Serialize(const Buffer& verifier, const Buffer& salt, std::uint32_t rounds) {
    if (verifier.size() != kVerifierSize || salt.size() != kSaltSize) {
        throw SQLite3Exception(kInvalidArguments);
    }
    Buffer out;
    out.reserve(kFileSize);
    AppendLittleEndian(out, kSignature);
    out.insert(out.end(), verifier.begin(), verifier.end());
    out.insert(out.end(), salt.begin(), salt.end());
    AppendLittleEndian(out, rounds);
    if (out.size() != kFileSize) {
        throw SQLite3Exception(kSqliteInternal);
    }
    return out;
}

Buffer SQLiteCryptoFile::ComputeVerifier(const IHashedMessageAuthenticationCode& hmac,
                                         const boost::shared_ptr<IKey>& key, const Buffer& salt,
                                         std::uint32_t rounds) {
    Buffer message;
    message.reserve(4 + salt.size() + 4);
    AppendLittleEndian(message, kSignature);
    message.insert(message.end(), salt.begin(), salt.end());
    AppendLittleEndian(message, rounds);
    return hmac.CalculateHmacByImportedKey(key, message);
}

Buffer SQLiteCryptoFile::ComputeVerifier(const SafeString8_t& password) const {
    return ComputeVerifier(DeriveKey(password));
}

Buffer SQLiteCryptoFile::ComputeVerifier(const boost::shared_ptr<IKey>& key) const {
    return ComputeVerifier(*m_hmac, key, m_salt, m_rounds);
}

boost::shared_ptr<IKey> SQLiteCryptoFile::DeriveKey(const SafeString8_t& password) const {
    // Every side file this code writes holds a positive count; zero rounds is a damaged
    // file, refused as one rather than handed to the derivation, which rejects it with an
    // error of its own that callers do not expect from this class.
    if (m_rounds == 0) {
        throw SQLite3Exception(kSqliteCorrupt);
    }
    return m_passwordBasedCrypto->DeriveKey(password, m_salt, m_rounds);
}

bool SQLiteCryptoFile::HasVerifier() const {
    return std::any_of(m_verifier.begin(), m_verifier.end(), [](unsigned char b) { return b != 0; });
}

bool SQLiteCryptoFile::CheckVerifier(const Buffer& candidate) const {
    return candidate.size() == kVerifierSize && m_verifier.size() == kVerifierSize &&
           CRYPTO_memcmp(candidate.data(), m_verifier.data(), kVerifierSize) == 0;
}

void SQLiteCryptoFile::SetVerifier(const Buffer& verifier) {
    if (verifier.size() != kVerifierSize) {
        throw SQLite3Exception(kInvalidArguments);
    }
    m_verifier = verifier;
}

Buffer SQLiteCryptoFile::ContentToWrite() const {
    Buffer content = Serialize(m_verifier, m_salt, m_rounds);
    Buffer existing;
    if (ReadFileHead(m_fileName, kMaxSideFileRead, existing) && existing.size() > kFileSize) {
        content.insert(content.end(), existing.begin() + kFileSize, existing.end());
    }
    return content;
}

void SQLiteCryptoFile::Save() {
    std::lock_guard<std::mutex> guard(m_mutex);
    ReplaceFileDurably(m_fileName, ContentToWrite());
}

void SQLiteCryptoFile::Reset() {
    m_salt = NewSalt();
    m_rounds = DefaultRounds();
    m_verifier.assign(kVerifierSize, 0);
}

Buffer SQLiteCryptoFile::NewSalt() const {
    return m_crypto->Random(kSaltSize);
}

std::string SQLiteCryptoFile::PendingFileName(const std::string& sideFileName) {
    return sideFileName + "-new";
}

void SQLiteCryptoFile::SavePending() {
    std::lock_guard<std::mutex> guard(m_mutex);
    ReplaceFileDurably(PendingFileName(m_fileName), ContentToWrite(), &m_pendingLock);
}

void SQLiteCryptoFile::CommitPending() {
    std::lock_guard<std::mutex> guard(m_mutex);
    RenameDurably(PendingFileName(m_fileName), m_fileName);
    m_pendingLock.Release();
}

void SQLiteCryptoFile::DiscardPending() {
    std::lock_guard<std::mutex> guard(m_mutex);
    RemoveDurably(PendingFileName(m_fileName));
    m_pendingLock.Release();
}

}  // namespace vlt::crypto::sqlite
