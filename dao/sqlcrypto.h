#pragma once

#include <functional>
#include <list>
#include <mutex>
#include <string>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/icrypto.h"
#include "crypto/impl/ihashed_message_authentication_code.h"
#include "crypto/impl/ikey.h"
#include "crypto/impl/ipassword_based_crypto.h"
#include "dao/sqlite3_wrapper.h"

namespace sqlite3_wrapper {

// The connection to the vault database: an SQLite connection through the vault's encrypted
// file layer, keyed, with a busy timeout of 30 seconds, plus two objects it shares with the
// other connections opened from the same vault: the context that lists them all (for
// pushing a new key after a change of password) and the lock with which one connection
// shuts the others out of writing.
//
// Failures throw vlt::crypto::sqlite::SQLite3Exception unless said otherwise.
class SQLCrypto : public SQLite3 {
public:
    enum Mode : int { kSameFile = 0, kInMemory = 1 };

    struct SharedContext {
        std::recursive_mutex mutex;
        std::list<SQLCrypto*> connections;

        void Add(SQLCrypto* connection);
        void Remove(SQLCrypto* connection);
        // Calls function for every registered connection other than except, in
        // registration order, with the mutex held for the whole walk.
        void ForEachOther(const SQLCrypto* except, const std::function<void(SQLCrypto&)>& function);
    };

    struct SharedLock {
        std::recursive_mutex mutex;
        const SQLCrypto* owner = nullptr;
    };

    // Opens (or creates) the vault file at path with the master password: 1003 when the
    // side file does not accept it, with both files left unchanged.
    SQLCrypto(const std::string& path, const vlt::crypto::SafeString8_t& password,
              boost::shared_ptr<vlt::crypto::ICrypto> crypto,
              boost::shared_ptr<vlt::crypto::IPasswordBasedCrypto> passwordBasedCrypto,
              boost::shared_ptr<vlt::crypto::IHashedMessageAuthenticationCode> hmac);
    // Opens the vault file with an access token: 1004 when it does not match the side file.
    SQLCrypto(const std::string& path, const vlt::crypto::Buffer& token,
              boost::shared_ptr<vlt::crypto::ICrypto> crypto,
              boost::shared_ptr<vlt::crypto::IPasswordBasedCrypto> passwordBasedCrypto,
              boost::shared_ptr<vlt::crypto::IHashedMessageAuthenticationCode> hmac);
    // Mode 0: a second connection to the same file (vlt::dao::DaoExclusiveLockException
    // while any connection owns the exclusive lock); mode 1: an in-memory database with the
    // same key and a lock of its own; other modes: std::logic_error "Unsupported database mode".
    SQLCrypto(const SQLCrypto& source, int mode);
    // Shares handle, context and lock.
    SQLCrypto(const SQLCrypto& other);
    SQLCrypto& operator=(const SQLCrypto&) = delete;
    ~SQLCrypto();

    // Refuses (vlt::dao::DaoExclusiveLockException) a statement that changes the database
    // while another connection owns the exclusive lock.
    Statement Prepare(const std::string& sql) override;
    bool IsStatementAllowed(const std::string& sql) const;

    // Re-keys the vault file and switches every other connection of the context to the
    // new key.
    void ChangePassword(const vlt::crypto::SafeString8_t& newPassword);
    // The page key that ChangePassword(password) puts the file under: derived from the
    // password with the side file's salt and rounds, which a change of password keeps. Reads
    // the side file; changes nothing.
    boost::shared_ptr<vlt::crypto::IKey> DeriveKey(const vlt::crypto::SafeString8_t& password) const;
    // The 84-byte access token.
    vlt::crypto::Buffer GetAccessToken() const;
    // The current page key (also the key of the records' secret fields).
    boost::shared_ptr<vlt::crypto::IKey> GetKey() const;
    boost::shared_ptr<vlt::crypto::ICrypto> GetCrypto() const;

    // The exclusive lock: taken only when nobody owns it (false also when this connection
    // already does: not re-entrant); released only by its owner (true when it was).
    bool TryLockExclusive();
    bool UnlockExclusive();
    bool IsLockedExclusively() const;
    bool OwnsExclusiveLock() const;

    const boost::shared_ptr<SharedContext>& GetSharedContext() const { return m_context; }
    const boost::shared_ptr<SharedLock>& GetSharedLock() const { return m_lock; }

private:
    void Adopt(sqlite3* handle);

    boost::shared_ptr<SharedContext> m_context;
    boost::shared_ptr<SharedLock> m_lock;
};

}  // namespace sqlite3_wrapper
