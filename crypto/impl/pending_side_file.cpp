#include "crypto/impl/pending_side_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <openssl/crypto.h>

#include "crypto/impl/durable_file.h"
#include "crypto/impl/sqlite3_exception.h"
#include "crypto/impl/sqlite_crypto_file.h"

namespace vlt::crypto::sqlite {
namespace {

struct SideFileContent {
    Buffer verifier;
    Buffer salt;
    std::uint32_t rounds = 0;
};

enum class ReadOutcome { Missing, Invalid, Valid };

// Reads a side file without ever creating or changing it.
ReadOutcome ReadSideFile(const std::string& path, SideFileContent& out) {
    Buffer content;
    try {
        if (!ReadFileHead(path, SQLiteCryptoFile::kFileSize, content)) {
            return ReadOutcome::Missing;
        }
        if (content.size() < SQLiteCryptoFile::kFileSize) {
            return ReadOutcome::Invalid;
        }
        SQLiteCryptoFile::ParseContent(content, out.verifier, out.salt, out.rounds);
    } catch (const SQLite3Exception& error) {
        if (error.GetCode() == kSqliteCorrupt || error.GetCode() == kInvalidArguments) {
            return ReadOutcome::Invalid;
        }
        throw;
    }
    return ReadOutcome::Valid;
}

// True when the pages are under key and this file holds key's verifier.
bool FileApplies(const SideFileContent& file, const boost::shared_ptr<IKey>& key,
                 const IHashedMessageAuthenticationCode& hmac, const DecryptsPageOne& decryptsPageOne) {
    if (!key || file.rounds == 0) {
        return false;
    }
    const Buffer verifier = SQLiteCryptoFile::ComputeVerifier(hmac, key, file.salt, file.rounds);
    const bool matches = verifier.size() == file.verifier.size() &&
                         CRYPTO_memcmp(verifier.data(), file.verifier.data(), verifier.size()) == 0;
    return matches && decryptsPageOne(key, file.salt);
}

// The common part of both overloads; keyFor gives the caller's key under a file's salt and
// rounds.
template <typename KeyFor>
PendingSideFile Resolve(const std::string& sideFileName, const KeyFor& keyFor, const DecryptsPageOne& decryptsPageOne,
                        const boost::shared_ptr<IHashedMessageAuthenticationCode>& hmac) {
    if (sideFileName.empty() || !decryptsPageOne || !hmac) {
        throw SQLite3Exception(kInvalidArguments);
    }
    const std::string pendingName = SQLiteCryptoFile::PendingFileName(sideFileName);
    // A change of password that is still running holds the pending file's lock: wait for
    // it to end, and settle only what a finished or crashed change left behind.
    FileLock lock;
    if (!WaitForFileLock(pendingName, lock)) {
        return PendingSideFile::None;
    }
    SideFileContent pending;
    switch (ReadSideFile(pendingName, pending)) {
        case ReadOutcome::Missing:
            return PendingSideFile::None;
        case ReadOutcome::Invalid:
            // The pending file is complete before any page is re-keyed (it is renamed into
            // place only after it was synced), so an unreadable one means the change never
            // began.
            RemoveDurably(pendingName);
            return PendingSideFile::Discarded;
        case ReadOutcome::Valid:
            break;
    }

    SideFileContent current;
    const ReadOutcome currentOutcome = ReadSideFile(sideFileName, current);
    if (currentOutcome == ReadOutcome::Valid &&
        FileApplies(current, keyFor(current.salt, current.rounds), *hmac, decryptsPageOne)) {
        RemoveDurably(pendingName);
        return PendingSideFile::KeptCurrent;
    }
    if (FileApplies(pending, keyFor(pending.salt, pending.rounds), *hmac, decryptsPageOne)) {
        RenameDurably(pendingName, sideFileName);
        return PendingSideFile::TookPending;
    }
    return PendingSideFile::Undecided;
}

}  // namespace

PendingSideFile ResolvePendingSideFile(const std::string& sideFileName, const boost::shared_ptr<IKey>& key,
                                       const DecryptsPageOne& decryptsPageOne,
                                       const boost::shared_ptr<ICrypto>& /*crypto*/,
                                       const boost::shared_ptr<IPasswordBasedCrypto>& /*passwordBasedCrypto*/,
                                       const boost::shared_ptr<IHashedMessageAuthenticationCode>& hmac) {
    if (!key) {
        throw SQLite3Exception(kInvalidArguments);
    }
    return Resolve(
        sideFileName, [&key](const Buffer&, std::uint32_t) { return key; }, decryptsPageOne, hmac);
}

PendingSideFile ResolvePendingSideFile(const std::string& sideFileName, const SafeString8_t& password,
                                       const DecryptsPageOne& decryptsPageOne,
                                       const boost::shared_ptr<ICrypto>& /*crypto*/,
                                       const boost::shared_ptr<IPasswordBasedCrypto>& passwordBasedCrypto,
                                       const boost::shared_ptr<IHashedMessageAuthenticationCode>& hmac) {
    if (!passwordBasedCrypto) {
        throw SQLite3Exception(kInvalidArguments);
    }
    // Both files normally share salt and rounds: derive once per distinct pair.
    struct Derived {
        Buffer salt;
        std::uint32_t rounds = 0;
        boost::shared_ptr<IKey> key;
    };
    std::optional<Derived> last;
    auto keyFor = [&](const Buffer& salt, std::uint32_t rounds) -> boost::shared_ptr<IKey> {
        if (rounds == 0 || salt.empty()) {
            return {};
        }
        if (!last || last->rounds != rounds || last->salt != salt) {
            last = Derived{salt, rounds, passwordBasedCrypto->DeriveKey(password, salt, rounds)};
        }
        return last->key;
    };
    return Resolve(sideFileName, keyFor, decryptsPageOne, hmac);
}

DecryptsPageOne VaultFilePageOneCheck(const std::string& vaultFileName, const boost::shared_ptr<ICrypto>& crypto) {
    return [vaultFileName, crypto](const boost::shared_ptr<IKey>& key, const Buffer& salt) {
        constexpr std::size_t kPageSize = 1024;
        constexpr std::size_t kReservedBytes = 16;
        static const char kHeader[] = "SQLite format 3";  // 16 bytes with its terminator
        if (!crypto || !key || salt.size() != 16) {
            return false;
        }
        Buffer page;
        try {
            if (!ReadFileHead(vaultFileName, kPageSize, page) || page.size() != kPageSize) {
                return false;
            }
        } catch (const SQLite3Exception&) {
            return false;
        }
        // Page 1 lies at offset 0, so its IV is the salt unchanged.
        if (!crypto->TryDecrypt(key, salt, page) || page.size() != kPageSize - kReservedBytes) {
            return false;
        }
        return std::memcmp(page.data(), kHeader, sizeof(kHeader)) == 0;
    };
}

}  // namespace vlt::crypto::sqlite
