#pragma once

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/ikey.h"
#include "dao/base_database_impl.h"
#include "dao/idao.h"
#include "dao/notification_center.h"
#include "dao/sqlcrypto.h"

namespace vlt::dao {

// The data-access object over the vault file (no parents, no journal). It adds to the
// template the operations that need the file: second connections, working copies in
// memory, the change of password and the access token.
//
// ChangePassword(password) moves the file and every encrypted record value (login
// passwords, encrypted identity record values, secure memo contents, bank-card record
// values; deleted entries included) from the current page key to the key of the new
// password. It is all or nothing: the values are re-encrypted first, in one transaction
// on the own connection, from the current key to the new one (derived from the password
// under the side file's unchanged salt and rounds); only when that transaction has
// committed is the file re-keyed. A failure of the values' transaction (a value that does
// not decrypt: DaoCipherException; a write refused because another connection holds the
// exclusive lock: DaoExclusiveLockException; a busy file) rolls it back and leaves the
// vault as it was. A failed re-key that leaves the pages under the old key is answered by
// moving the values back, in a second transaction. Entity events of the change are held
// and dropped; transactions made before a successful change are zombies afterwards.
// ChangePassword holds the transaction mutex throughout, so it waits for the transactions
// of this object that other threads have open, and fails (SQLite3Exception, nothing
// changed) when the calling thread has one open.
class DatabaseImpl final : public BaseDatabaseImpl<IDao> {
public:
    // Over an opened vault connection, with a new center: creates the vault's tables and
    // root groups when they are missing.
    DatabaseImpl(const sqlite3_wrapper::SQLCrypto& connection, const boost::shared_ptr<NotificationCenter>& center);
    // The same, creating the schema only when createSchema is true (second connections
    // do not).
    DatabaseImpl(const sqlite3_wrapper::SQLCrypto& connection, const boost::shared_ptr<NotificationCenter>& center,
                 bool createSchema);

    // A new DatabaseImpl over a second connection to the file, sharing this object's
    // center, without schema creation. DaoExclusiveLockException "The operation is not
    // permitted. The database has exclusive lock." while any connection of the file,
    // this object's included, holds the exclusive lock.
    boost::shared_ptr<IDao> CreateConnection() override;
    // A working copy in memory in front of the vault file (InMemoryDatabaseImpl).
    boost::shared_ptr<IInMemoryDao> CreateInMemoryDatabase() override;
    void ChangePassword(const vlt::crypto::SafeString8_t& password) override;
    // A TokenImpl holding the connection's 84-byte access token; SQLite3Exception when the
    // connection cannot issue one.
    boost::shared_ptr<IToken> GetAccessToken() override;

private:
    // The re-key under the transaction mutex (see ChangePassword).
    void ReKey(const vlt::crypto::SafeString8_t& password);
    // Moves every encrypted record value from oldKey to newKey in one transaction on the own
    // connection; rolled back and thrown on any failure.
    void ReEncryptEntries(const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                          const boost::shared_ptr<vlt::crypto::IKey>& oldKey);
};

}  // namespace vlt::dao
