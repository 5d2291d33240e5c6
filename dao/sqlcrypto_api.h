#pragma once

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/icrypto.h"
#include "crypto/impl/ihashed_message_authentication_code.h"
#include "crypto/impl/ikey.h"
#include "crypto/impl/ipassword_based_crypto.h"
#include "dao/vault_page_codec.h"

struct sqlite3;

namespace vlt::crypto::sqlite {

class SQLiteCryptoFile;

// ---- C-level functions over engine connections ---------------------------------------
// Each returns 0 or an error code: a SQLite3Exception's code, or 1 for any other
// exception. None lets an exception out. After a non-zero result of an open, out is null.
//
// Every connection they open is set up the same way: page size 1024 with 16 reserved
// bytes, the rollback journal on disk (encrypted like the pages) with full synchronisation,
// temporary data in memory, no attached databases. A committed change survives a crash of
// the process or the machine; an interrupted one is rolled back at the next open.

int OpenWithPassword(const char* path, const SafeString8_t& password, const boost::shared_ptr<ICrypto>& crypto,
                     const boost::shared_ptr<IPasswordBasedCrypto>& passwordBasedCrypto,
                     const boost::shared_ptr<IHashedMessageAuthenticationCode>& hmac, sqlite3** out) noexcept;
int OpenWithToken(const char* path, const Buffer& token, const boost::shared_ptr<ICrypto>& crypto,
                  const boost::shared_ptr<IPasswordBasedCrypto>& passwordBasedCrypto,
                  const boost::shared_ptr<IHashedMessageAuthenticationCode>& hmac, sqlite3** out) noexcept;
// A second connection to source's file with source's codec parameters and key.
int OpenSameFile(sqlite3* source, sqlite3** out) noexcept;
// An in-memory database carrying source's codec parameters and key.
int OpenInMemory(sqlite3* source, sqlite3** out) noexcept;
// Re-keys the vault file under the new password and stores its verifier. Crash-safe: the
// new side file is written beside the old one first, the re-key commits in one
// transaction, then the new side file replaces the old one.
int ChangePassword(sqlite3* db, const SafeString8_t& newPassword) noexcept;
int GetAccessToken(sqlite3* db, Buffer& out) noexcept;
int GetCrypto(sqlite3* db, boost::shared_ptr<ICrypto>& out) noexcept;
int GetPasswordBasedCrypto(sqlite3* db, boost::shared_ptr<IPasswordBasedCrypto>& out) noexcept;
int GetKey(sqlite3* db, boost::shared_ptr<IKey>& out) noexcept;
int SetKeyChecked(sqlite3* db, const boost::shared_ptr<IKey>& key) noexcept;
int GetSalt(sqlite3* db, Buffer& out) noexcept;

// Closes a connection made by the functions above (and forgets its codec).
void CloseConnection(sqlite3* db) noexcept;

// ---- codec operations (throw SQLite3Exception) ---------------------------------------

// The codec of database dbIndex: 1001 without a connection, 1002 when none is attached.
boost::shared_ptr<VaultPageCodec> GetCodec(sqlite3* db, int dbIndex);
void AttachCodec(sqlite3* db, int dbIndex, const boost::shared_ptr<VaultPageCodec>& codec);
// Sets read and write key.
void SetKey(sqlite3* db, const boost::shared_ptr<IKey>& key);
// The read key.
boost::shared_ptr<IKey> GetKeySlot(sqlite3* db);
// Rewrites every page of the vault file under newKey in one transaction: with the file's
// exclusive lock held throughout, a page-for-page image of the file is taken into
// (page-locked) memory and copied back over every page. The journal keeps the old pages
// under the old key, so an interrupted pass rolls back. On success both keys are newKey;
// on failure both stay the old key and the engine's code is thrown.
void ReKey(sqlite3* db, const boost::shared_ptr<IKey>& newKey);

// The side file of db's vault file (its full name plus "-crypto"); code 1 when the
// connection has no file name.
std::unique_ptr<SQLiteCryptoFile> OpenCryptoFile(sqlite3* db);

// Whether the vault file at vaultPath, in the state its next open recovers (an interrupted
// transaction rolled back), is encrypted under key. A hot rollback journal answers for
// the file (its page images are under the key the interrupted transaction began with);
// otherwise page 1 must decrypt to the engine's file header. An empty vault file answers
// yes. Reads only; changes nothing.
bool VaultReadableWithKey(const std::string& vaultPath, const boost::shared_ptr<IKey>& key, const Buffer& salt,
                          const boost::shared_ptr<ICrypto>& crypto);

}  // namespace vlt::crypto::sqlite
