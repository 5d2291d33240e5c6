#include "dao/sqlcrypto_api.h"

#include <sqlite3.h>

#include <boost/make_shared.hpp>

#include <cstring>
#include <fstream>
#include <vector>

#include "crypto/impl/access_token.h"
#include "crypto/impl/crypto_key.h"
#include "crypto/impl/password_check.h"
#include "crypto/impl/pending_side_file.h"
#include "crypto/impl/sqlite3_exception.h"
#include "crypto/impl/sqlite_crypto_file.h"
#include "dao/vault_vfs.h"

namespace vlt::crypto::sqlite {

namespace {

constexpr int kPageSize = VaultPageCodec::kDefaultPageSize;
constexpr int kBusyTimeoutMs = 30000;
constexpr const char* kSideFileSuffix = "-crypto";
constexpr const char* kJournalSuffix = "-journal";
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr char kFileHeader[16] = "SQLite format 3";

void Check(int rc) {
    if (rc != SQLITE_OK) throw SQLite3Exception(rc);
}

void ExecuteOnce(sqlite3* db, const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

int ToCode(const std::exception_ptr& error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const SQLite3Exception& e) {
        return e.GetCode();
    } catch (...) {
        return SQLITE_ERROR;
    }
}

// Fails the open when the resolved side file and pages do not belong together.
void ThrowUnlessResolved(PendingSideFile outcome, int code) {
    if (outcome == PendingSideFile::Undecided) throw SQLite3Exception(code);
}

std::string MainFileName(sqlite3* db) {
    const char* name = sqlite3_db_filename(db, "main");
    if (!name || !*name) throw SQLite3Exception(SQLITE_ERROR);
    return name;
}

// A vault file that holds pages without its side file cannot be read by any password: a
// new side file (new salt, first password taken) would only hide that, so the open fails
// as the missing file's open does and nothing is created.
void RequireSideFileOfExistingVault(sqlite3* db, const std::string& sideName) {
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    Check(sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file));
    Check(file->pMethods->xFileSize(file, &size));
    if (size == 0) return;
    std::ifstream side(sideName, std::ios::binary);
    if (!side) throw SQLite3Exception(SQLITE_CANTOPEN);
}

void OpenEngineConnection(const char* path, sqlite3** out) {
    Check(PrepareVaultEngine());
    const int rc =
        sqlite3_open_v2(path, out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, kVaultVfsName);
    Check(rc);
    // The open's own first read waits for a commit of another connection like any later
    // statement does.
    sqlite3_busy_timeout(*out, kBusyTimeoutMs);
}

// A codec for database 0 of db, with the vault's page size and reserved bytes set for a
// new file (an existing file keeps what its header says; ApplyPragmas checks it).
void AttachVaultCodec(sqlite3* db, const Buffer& salt, const boost::shared_ptr<ICrypto>& crypto,
                      const boost::shared_ptr<IPasswordBasedCrypto>& passwordBasedCrypto,
                      const boost::shared_ptr<IHashedMessageAuthenticationCode>& hmac) {
    AttachCodec(db, 0, boost::make_shared<VaultPageCodec>(salt, crypto, passwordBasedCrypto, hmac, kPageSize));
}

void CopyCodec(sqlite3* source, sqlite3* target) {
    const boost::shared_ptr<VaultPageCodec> codec = GetCodec(source, 0);
    AttachCodec(target, 0,
                boost::make_shared<VaultPageCodec>(codec->GetSalt(), codec->GetCrypto(),
                                                   codec->GetPasswordBasedCrypto(), codec->GetHmac(),
                                                   codec->GetPageSize()));
}

void CopyKey(sqlite3* source, sqlite3* target) {
    boost::shared_ptr<IKey> key;
    Check(GetKey(source, key));
    Check(SetKeyChecked(target, key));
}

// The settings of every vault connection, then a first read: it proves the key (page 1
// must decrypt), rolls back a transaction that a crash interrupted, and lets the page
// format of an existing file be checked.
void ApplyPragmas(sqlite3* db, bool isFile) {
    ExecuteOnce(db, "PRAGMA synchronous = FULL");
    ExecuteOnce(db, "PRAGMA journal_mode = DELETE");
    ExecuteOnce(db, "PRAGMA temp_store = MEMORY");
    // No other database can be attached to a vault connection (a plain file attached next
    // to it would receive decrypted data).
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    ExecuteOnce(db, "SELECT count(*) FROM sqlite_master");
    if (!isFile) return;
    sqlite3_int64 size = 0;
    sqlite3_file* file = nullptr;
    Check(sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file));
    Check(file->pMethods->xFileSize(file, &size));
    if (size == 0) return;
    int reserve = -1;
    Check(sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve));
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr));
    const int pageSize = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    if (pageSize != kPageSize || reserve != 16 || size % kPageSize != 0) throw SQLite3Exception(SQLITE_NOTADB);
}

std::uint32_t BigEndian32(const unsigned char* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

bool ReadAt(std::ifstream& in, std::uint64_t offset, unsigned char* out, std::size_t size) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount()) == size;
}

DecryptsPageOne PageOneCheck(const std::string& vaultPath, const boost::shared_ptr<ICrypto>& crypto) {
    return [vaultPath, crypto](const boost::shared_ptr<IKey>& key, const Buffer& salt) {
        return VaultReadableWithKey(vaultPath, key, salt, crypto);
    };
}

template <typename Body>
int Guarded(sqlite3** out, Body body) noexcept {
    if (!out) return kInvalidArguments;
    *out = nullptr;
    try {
        body();
        return SQLITE_OK;
    } catch (...) {
        const int code = ToCode(std::current_exception());
        CloseConnection(*out);
        *out = nullptr;
        return code;
    }
}

template <typename Body>
int Guarded(Body body) noexcept {
    try {
        body();
        return SQLITE_OK;
    } catch (...) {
        return ToCode(std::current_exception());
    }
}

}  // namespace

bool VaultReadableWithKey(const std::string& vaultPath, const boost::shared_ptr<IKey>& key, const Buffer& salt,
                          const boost::shared_ptr<ICrypto>& crypto) {
    if (!key || !crypto || salt.size() != 16) return false;
    VaultPageCodec codec(salt, crypto, nullptr, nullptr, kPageSize);
    std::vector<unsigned char> page(kPageSize);

    std::ifstream journal(vaultPath + kJournalSuffix, std::ios::binary);
    unsigned char header[28];
    if (journal && ReadAt(journal, 0, header, sizeof(header)) && std::memcmp(header, kJournalMagic, 8) == 0) {
        const std::uint32_t records = BigEndian32(header + 8);
        const std::uint32_t sector = BigEndian32(header + 20);
        const std::uint32_t pageSize = BigEndian32(header + 24);
        // With records on record the interrupted transaction may have written pages; the
        // recovery plays the journal back under the key it was written with.
        if (records != 0 && pageSize == static_cast<std::uint32_t>(kPageSize) && sector >= 28 &&
            ReadAt(journal, std::uint64_t{sector} + 4, page.data(), page.size())) {
            return codec.Decrypts(key, page.data(), sector + 4);
        }
    }

    std::ifstream vault(vaultPath, std::ios::binary);
    if (!vault) return false;
    vault.seekg(0, std::ios::end);
    if (vault.tellg() == std::streampos(0)) return true;  // nothing stored yet
    if (!ReadAt(vault, 0, page.data(), page.size())) return false;
    Buffer plain(page.begin(), page.end());
    return crypto->TryDecrypt(key, codec.IvForOffset(0), plain) &&
           plain.size() == static_cast<std::size_t>(kPageSize - codec.GetReservedBytes()) &&
           std::memcmp(plain.data(), kFileHeader, sizeof(kFileHeader)) == 0;
}

boost::shared_ptr<VaultPageCodec> GetCodec(sqlite3* db, int dbIndex) {
    if (!db) throw SQLite3Exception(kInvalidArguments);
    boost::shared_ptr<VaultPageCodec> codec = FindCodec(db, dbIndex);
    if (!codec) throw SQLite3Exception(kCodecNotSet);
    return codec;
}

void AttachCodec(sqlite3* db, int dbIndex, const boost::shared_ptr<VaultPageCodec>& codec) {
    if (!db || !codec) throw SQLite3Exception(kInvalidArguments);
    AttachCodecToConnection(db, dbIndex, codec);
    // Page size and reserved bytes for a new file; both are fixed once the file has a
    // header, and the engine then keeps the header's values.
    const std::string pragma = "PRAGMA page_size = " + std::to_string(codec->GetPageSize());
    ExecuteOnce(db, pragma.c_str());
    int reserve = codec->GetReservedBytes();
    sqlite3_file_control(db, sqlite3_db_name(db, dbIndex), SQLITE_FCNTL_RESERVE_BYTES, &reserve);
}

void SetKey(sqlite3* db, const boost::shared_ptr<IKey>& key) {
    GetCodec(db, 0)->SetKey(VaultPageCodec::kBothKeys, key);
}

boost::shared_ptr<IKey> GetKeySlot(sqlite3* db) { return GetCodec(db, 0)->GetKey(VaultPageCodec::kReadKey); }

void ReKey(sqlite3* db, const boost::shared_ptr<IKey>& newKey) {
    const boost::shared_ptr<VaultPageCodec> codec = GetCodec(db, 0);
    if (!newKey) throw SQLite3Exception(kInvalidArguments);
    const boost::shared_ptr<IKey> oldKey = codec->GetKey(VaultPageCodec::kReadKey);

    sqlite3_mutex* mutex = sqlite3_db_mutex(db);
    sqlite3_mutex_enter(mutex);
    sqlite3* image = nullptr;
    bool lockHeld = false;
    try {
        // The file's exclusive lock is taken first and kept from the image to the end of
        // the copy back, so that no other connection commits in between (its change would
        // be overwritten by the image). In exclusive locking mode the engine keeps the lock
        // after a transaction; it gives it up again at the end of the copy back, which runs
        // in normal mode.
        // The lock is taken in normal mode (while it waits for the lock the engine lets go
        // of its shared lock, so that a writer holding the reserved lock can finish); the
        // locking mode changes once it is held.
        ExecuteOnce(db, "BEGIN EXCLUSIVE");
        lockHeld = true;
        ExecuteOnce(db, "PRAGMA locking_mode = EXCLUSIVE");
        ExecuteOnce(db, "COMMIT");

        // A page-for-page image of the file in (page-locked) memory...
        Check(sqlite3_open_v2(":memory:", &image, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
        const std::string pragma = "PRAGMA page_size = " + std::to_string(codec->GetPageSize());
        ExecuteOnce(image, pragma.c_str());
        sqlite3_backup* copy = sqlite3_backup_init(image, "main", db, "main");
        if (!copy) throw SQLite3Exception(sqlite3_errcode(image));
        int rc = sqlite3_backup_step(copy, -1);
        const int finish = sqlite3_backup_finish(copy);
        if (rc != SQLITE_DONE) throw SQLite3Exception(rc);
        Check(finish);

        // ...copied back over every page in one write transaction: the journal keeps each
        // old page under the read key (the old key), the file receives it under the write
        // key (the new one).
        ExecuteOnce(db, "PRAGMA locking_mode = NORMAL");
        codec->SetKey(VaultPageCodec::kWriteKey, newKey);
        copy = sqlite3_backup_init(db, "main", image, "main");
        if (!copy) throw SQLite3Exception(sqlite3_errcode(db));
        rc = sqlite3_backup_step(copy, -1);
        if (rc != SQLITE_DONE) {
            // The rollback that finishing the copy runs writes the old pages back: under
            // the old key, like the pages that were never touched.
            codec->SetKey(VaultPageCodec::kWriteKey, oldKey);
            sqlite3_backup_finish(copy);
            throw SQLite3Exception(rc == SQLITE_OK ? SQLITE_ERROR : rc);
        }
        sqlite3_backup_finish(copy);
        lockHeld = false;
        codec->SetKey(VaultPageCodec::kReadKey, newKey);
    } catch (...) {
        codec->SetKey(VaultPageCodec::kWriteKey, oldKey);
        sqlite3_close_v2(image);
        if (lockHeld) {
            // Back to normal locking; the next access of the file releases the lock.
            if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "PRAGMA locking_mode = NORMAL", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
        sqlite3_mutex_leave(mutex);
        throw;
    }
    sqlite3_close_v2(image);
    sqlite3_mutex_leave(mutex);
}

std::unique_ptr<SQLiteCryptoFile> OpenCryptoFile(sqlite3* db) {
    const boost::shared_ptr<VaultPageCodec> codec = GetCodec(db, 0);
    const std::string sideName = MainFileName(db) + kSideFileSuffix;
    // The side file of an open vault must be there: a new one (new salt) would not belong
    // to the pages, whose IVs come from the salt the connection was opened with.
    if (!std::ifstream(sideName, std::ios::binary)) throw SQLite3Exception(SQLITE_CANTOPEN);
    auto side = std::make_unique<SQLiteCryptoFile>(sideName, codec->GetCrypto(), codec->GetPasswordBasedCrypto(),
                                                   codec->GetHmac());
    if (side->GetSalt() != codec->GetSalt()) throw SQLite3Exception(kSqliteCorrupt);
    return side;
}

int OpenWithPassword(const char* path, const SafeString8_t& password, const boost::shared_ptr<ICrypto>& crypto,
                     const boost::shared_ptr<IPasswordBasedCrypto>& passwordBasedCrypto,
                     const boost::shared_ptr<IHashedMessageAuthenticationCode>& hmac, sqlite3** out) noexcept {
    return Guarded(out, [&] {
        if (!path || !crypto || !passwordBasedCrypto || !hmac) throw SQLite3Exception(kInvalidArguments);
        OpenEngineConnection(path, out);
        const std::string vaultName = MainFileName(*out);
        const std::string sideName = vaultName + kSideFileSuffix;
        // An interrupted change of password is settled before the password is checked.
        ThrowUnlessResolved(ResolvePendingSideFile(sideName, password, PageOneCheck(vaultName, crypto), crypto,
                                                   passwordBasedCrypto, hmac),
                            kIncorrectPassword);
        RequireSideFileOfExistingVault(*out, sideName);
        SQLiteCryptoFile side(sideName, crypto, passwordBasedCrypto, hmac);
        AttachVaultCodec(*out, side.GetSalt(), crypto, passwordBasedCrypto, hmac);
        SetKey(*out, CheckPasswordAndDeriveKey(side, password));
        ApplyPragmas(*out, true);
    });
}

int OpenWithToken(const char* path, const Buffer& token, const boost::shared_ptr<ICrypto>& crypto,
                  const boost::shared_ptr<IPasswordBasedCrypto>& passwordBasedCrypto,
                  const boost::shared_ptr<IHashedMessageAuthenticationCode>& hmac, sqlite3** out) noexcept {
    return Guarded(out, [&] {
        if (!path || !crypto || !passwordBasedCrypto || !hmac) throw SQLite3Exception(kInvalidArguments);
        const Buffer copy = CopyAccessToken(token);
        OpenEngineConnection(path, out);
        const std::string vaultName = MainFileName(*out);
        const std::string sideName = vaultName + kSideFileSuffix;
        const boost::shared_ptr<IKey> tokenKey = KeyFromAccessToken(copy);
        ThrowUnlessResolved(ResolvePendingSideFile(sideName, tokenKey, PageOneCheck(vaultName, crypto), crypto,
                                                   passwordBasedCrypto, hmac),
                            kInvalidAccessToken);
        RequireSideFileOfExistingVault(*out, sideName);
        SQLiteCryptoFile side(sideName, crypto, passwordBasedCrypto, hmac);
        AttachVaultCodec(*out, side.GetSalt(), crypto, passwordBasedCrypto, hmac);
        SetKey(*out, CheckAccessTokenAndTakeKey(side, copy));
        ApplyPragmas(*out, true);
    });
}

int OpenSameFile(sqlite3* source, sqlite3** out) noexcept {
    return Guarded(out, [&] {
        if (!source) throw SQLite3Exception(kInvalidArguments);
        const std::string name = MainFileName(source);
        GetCodec(source, 0);
        OpenEngineConnection(name.c_str(), out);
        CopyCodec(source, *out);
        CopyKey(source, *out);
        ApplyPragmas(*out, true);
    });
}

int OpenInMemory(sqlite3* source, sqlite3** out) noexcept {
    return Guarded(out, [&] {
        if (!source) throw SQLite3Exception(kInvalidArguments);
        GetCodec(source, 0);
        Check(PrepareVaultEngine());
        Check(sqlite3_open_v2(":memory:", out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                              nullptr));
        CopyCodec(source, *out);
        CopyKey(source, *out);
        ApplyPragmas(*out, false);
    });
}

int ChangePassword(sqlite3* db, const SafeString8_t& newPassword) noexcept {
    return Guarded([&] {
        GetCodec(db, 0);
        const std::unique_ptr<SQLiteCryptoFile> side = OpenCryptoFile(db);
        const Buffer verifier = side->ComputeVerifier(newPassword);
        const boost::shared_ptr<IKey> key = side->DeriveKey(newPassword);
        side->SetVerifier(verifier);
        side->SavePending();
        try {
            ReKey(db, key);
        } catch (...) {
            side->DiscardPending();
            throw;
        }
        side->CommitPending();
    });
}

int GetAccessToken(sqlite3* db, Buffer& out) noexcept {
    return Guarded([&] {
        GetCodec(db, 0);
        const std::unique_ptr<SQLiteCryptoFile> side = OpenCryptoFile(db);
        boost::shared_ptr<IKey> key;
        Check(GetKey(db, key));
        out = MakeAccessToken(side->GetVerifier(), side->GetSalt(), side->GetRounds(), key);
    });
}

int GetCrypto(sqlite3* db, boost::shared_ptr<ICrypto>& out) noexcept {
    return Guarded([&] { out = GetCodec(db, 0)->GetCrypto(); });
}

int GetPasswordBasedCrypto(sqlite3* db, boost::shared_ptr<IPasswordBasedCrypto>& out) noexcept {
    return Guarded([&] { out = GetCodec(db, 0)->GetPasswordBasedCrypto(); });
}

int GetKey(sqlite3* db, boost::shared_ptr<IKey>& out) noexcept {
    return Guarded([&] { out = GetKeySlot(db); });
}

int SetKeyChecked(sqlite3* db, const boost::shared_ptr<IKey>& key) noexcept {
    return Guarded([&] { SetKey(db, key); });
}

int GetSalt(sqlite3* db, Buffer& out) noexcept {
    return Guarded([&] {
        const Buffer& salt = GetCodec(db, 0)->GetSalt();
        out.assign(salt.begin(), salt.end());
    });
}

void CloseConnection(sqlite3* db) noexcept {
    if (!db) return;
    DetachConnection(db);
    sqlite3_close_v2(db);
}

}  // namespace vlt::crypto::sqlite
