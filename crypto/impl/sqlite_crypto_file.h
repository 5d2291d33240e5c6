#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/durable_file.h"
#include "crypto/impl/icrypto.h"
#include "crypto/impl/ihashed_message_authentication_code.h"
#include "crypto/impl/ikey.h"
#include "crypto/impl/ipassword_based_crypto.h"

namespace vlt::crypto::sqlite {

// The vault's crypto side file ("<vault path>-crypto"), 56 bytes, integers little-endian:
//   0..3 signature | 4..35 verifier | 36..51 salt | 52..55 PBKDF2 rounds
// A verifier of 32 zero bytes means that no password is set yet. Salt and rounds are
// written when the file is created and never change.
//
// The object reads the file when it is made and creates it when it does not exist. Every
// write replaces the file whole (temporary file, fsync, rename, fsync of the folder), so a
// crash leaves either the old or the new content, never a mix. All operations throw
// SQLite3Exception; file errors carry the engine's I/O result codes.
//
// Change of password, crash-safe, driven by the connection:
//   1. file.SetVerifier(newVerifier); file.SavePending();   // "<side file>-new", synced
//   2. re-key every page in one transaction;
//   3. committed: file.CommitPending();   // rename over the side file, folder synced
//      failed:    file.DiscardPending();
// A pending file found at the next open is settled by ResolvePendingSideFile
// (pending_side_file.h) before the side file is opened and the password checked.
class SQLiteCryptoFile {
public:
    static constexpr std::size_t kFileSize = 56;
    static constexpr std::size_t kVerifierSize = 32;
    static constexpr std::size_t kSaltSize = 16;
    static constexpr std::uint32_t kSignature = 0x43564C53;  // "SLVC" as stored bytes

    // Reads fileName (the full side-file name); creates it with a new salt, 1500 rounds and
    // no verifier when it does not exist. A file shorter than 56 bytes: 522 (short read);
    // a wrong signature: 11; other open or read failures: 14 / 266. Such files are never
    // replaced.
    SQLiteCryptoFile(std::string fileName, boost::shared_ptr<ICrypto> crypto,
                     boost::shared_ptr<IPasswordBasedCrypto> passwordBasedCrypto,
                     boost::shared_ptr<IHashedMessageAuthenticationCode> hmac);
    SQLiteCryptoFile(const SQLiteCryptoFile&) = delete;
    SQLiteCryptoFile& operator=(const SQLiteCryptoFile&) = delete;

    // Reads the side file again (creating it when it does not exist).
    void Load();

    // Parses 56 bytes of side-file content (1001 unless 56 bytes, 11 for a wrong signature).
    static void ParseContent(const Buffer& content, Buffer& verifier, Buffer& salt, std::uint32_t& rounds);
    // The verifier that key produces under the given salt and rounds.
    static Buffer ComputeVerifier(const IHashedMessageAuthenticationCode& hmac, const boost::shared_ptr<IKey>& key,
                                  const Buffer& salt, std::uint32_t rounds);

    // HMAC-SHA256 under DeriveKey(password) of signature || salt || rounds (24 bytes).
    Buffer ComputeVerifier(const SafeString8_t& password) const;
    // The verifier that a given page key produces under this file's salt and rounds.
    Buffer ComputeVerifier(const boost::shared_ptr<IKey>& key) const;
    // The page key: PBKDF2-HMAC-SHA256(password, salt, rounds), 32 bytes; 11 when the file
    // holds zero rounds (damaged).
    boost::shared_ptr<IKey> DeriveKey(const SafeString8_t& password) const;

    bool HasVerifier() const;
    bool CheckVerifier(const Buffer& candidate) const;
    void SetVerifier(const Buffer& verifier);  // 1001 unless 32 bytes; memory only

    // Writes the content to the side file (replaced whole; bytes past the 56th of an
    // existing file are kept).
    void Save();
    // New salt, rounds 1500, zero verifier (memory only).
    void Reset();

    // The pending side file of a change of password.
    static std::string PendingFileName(const std::string& sideFileName);
    // Writes the content to the pending file and syncs it and its folder. The object holds
    // the pending file's lock until CommitPending, DiscardPending or its end, so that an
    // open elsewhere does not settle a change that is still running.
    void SavePending();
    // Renames the pending file over the side file, syncs the folder, releases the lock.
    void CommitPending();
    // Removes the pending file when there is one and releases the lock.
    void DiscardPending();

    const std::string& GetFileName() const { return m_fileName; }
    const Buffer& GetVerifier() const { return m_verifier; }
    const Buffer& GetSalt() const { return m_salt; }
    std::uint32_t GetRounds() const { return m_rounds; }

    Buffer NewSalt() const;
    static std::uint32_t DefaultRounds() { return 1500; }

    // The 56 bytes of the side file for the given content (1001 on wrong sizes).
    static Buffer Serialize(const Buffer& verifier, const Buffer& salt, std::uint32_t rounds);

private:
    void Parse(const Buffer& content);
    // The file's new content: the 56 bytes, then whatever the side file holds past them.
    Buffer ContentToWrite() const;

    boost::shared_ptr<ICrypto> m_crypto;
    boost::shared_ptr<IPasswordBasedCrypto> m_passwordBasedCrypto;
    boost::shared_ptr<IHashedMessageAuthenticationCode> m_hmac;
    mutable std::mutex m_mutex;  // held from each opening of the side file to its closing
    std::string m_fileName;
    Buffer m_verifier;
    Buffer m_salt;
    std::uint32_t m_rounds = 0;
    FileLock m_pendingLock;
};

}  // namespace vlt::crypto::sqlite
