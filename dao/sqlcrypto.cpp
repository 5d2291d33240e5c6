#include "dao/sqlcrypto.h"

#include <sqlite3.h>

#include <cstring>
#include <exception>
#include <stdexcept>

#include <boost/make_shared.hpp>

#include "crypto/impl/sqlite3_exception.h"
#include "dao/dao_exceptions.h"
#include "crypto/impl/sqlite_crypto_file.h"
#include "dao/sqlcrypto_api.h"
#include "dao/vault_vfs.h"

namespace sqlite3_wrapper {

namespace api = vlt::crypto::sqlite;
using vlt::crypto::sqlite::SQLite3Exception;

namespace {

constexpr int kBusyTimeoutMs = 30000;

void ThrowIf(int rc) {
    if (rc != 0) throw SQLite3Exception(rc);
}

}  // namespace

void SQLCrypto::SharedContext::Add(SQLCrypto* connection) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    connections.push_back(connection);
}

void SQLCrypto::SharedContext::Remove(SQLCrypto* connection) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    connections.remove(connection);
}

void SQLCrypto::SharedContext::ForEachOther(const SQLCrypto* except,
                                            const std::function<void(SQLCrypto&)>& function) {
    if (!function) throw std::bad_function_call();
    std::lock_guard<std::recursive_mutex> lock(mutex);
    for (SQLCrypto* connection : connections) {
        if (connection != except) function(*connection);
    }
}

void SQLCrypto::Adopt(sqlite3* handle) {
    try {
        m_handle.reset(handle, api::CloseConnection);
    } catch (...) {
        api::CloseConnection(handle);
        throw;
    }
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    m_context->Add(this);
}

SQLCrypto::SQLCrypto(const std::string& path, const vlt::crypto::SafeString8_t& password,
                     boost::shared_ptr<vlt::crypto::ICrypto> crypto,
                     boost::shared_ptr<vlt::crypto::IPasswordBasedCrypto> passwordBasedCrypto,
                     boost::shared_ptr<vlt::crypto::IHashedMessageAuthenticationCode> hmac)
    : m_context(boost::make_shared<SharedContext>()), m_lock(boost::make_shared<SharedLock>()) {
    sqlite3* handle = nullptr;
    ThrowIf(api::OpenWithPassword(path.c_str(), password, crypto, passwordBasedCrypto, hmac, &handle));
    Adopt(handle);
}

SQLCrypto::SQLCrypto(const std::string& path, const vlt::crypto::Buffer& token,
                     boost::shared_ptr<vlt::crypto::ICrypto> crypto,
                     boost::shared_ptr<vlt::crypto::IPasswordBasedCrypto> passwordBasedCrypto,
                     boost::shared_ptr<vlt::crypto::IHashedMessageAuthenticationCode> hmac)
    : m_context(boost::make_shared<SharedContext>()), m_lock(boost::make_shared<SharedLock>()) {
    sqlite3* handle = nullptr;
    ThrowIf(api::OpenWithToken(path.c_str(), token, crypto, passwordBasedCrypto, hmac, &handle));
    Adopt(handle);
}

SQLCrypto::SQLCrypto(const SQLCrypto& source, int mode)
    : SQLite3(), m_context(source.m_context), m_lock(boost::make_shared<SharedLock>()) {
    if (mode != kSameFile && mode != kInMemory) throw std::logic_error("Unsupported database mode");
    // A change of password holds the context's mutex from start to end: a connection made
    // under it copies a key that the file is under, and joins the family before the next
    // change can begin.
    std::lock_guard<std::recursive_mutex> family(m_context->mutex);
    sqlite3* handle = nullptr;
    if (mode == kSameFile) {
        {
            std::lock_guard<std::recursive_mutex> lock(source.m_lock->mutex);
            if (source.m_lock->owner) throw vlt::dao::DaoExclusiveLockException();
        }
        m_lock = source.m_lock;
        ThrowIf(api::OpenSameFile(source.GetHandle(), &handle));
    } else {
        ThrowIf(api::OpenInMemory(source.GetHandle(), &handle));
    }
    Adopt(handle);
}

SQLCrypto::SQLCrypto(const SQLCrypto& other) : SQLite3(other), m_context(other.m_context), m_lock(other.m_lock) {
    m_context->Add(this);
}

SQLCrypto::~SQLCrypto() {
    try {
        m_context->Remove(this);
        std::lock_guard<std::recursive_mutex> lock(m_lock->mutex);
        if (m_lock->owner == this) m_lock->owner = nullptr;
    } catch (...) {
        std::terminate();
    }
}

bool SQLCrypto::IsStatementAllowed(const std::string& sql) const {
    const SQLCrypto* owner = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock->mutex);
        owner = m_lock->owner;
    }
    if (!owner || owner == this) return true;
    if (sql.size() < 4) return true;
    // The first four bytes exactly, as the statements of the record databases begin.
    static const char* const kWriting[] = {"UPDA", "INSE", "DELE", "CREA", "REPL", "DROP"};
    for (const char* prefix : kWriting) {
        if (std::memcmp(sql.data(), prefix, 4) == 0) return false;
    }
    return true;
}

Statement SQLCrypto::Prepare(const std::string& sql) {
    if (!IsStatementAllowed(sql)) throw vlt::dao::DaoExclusiveLockException();
    return SQLite3::Prepare(sql);
}

void SQLCrypto::ChangePassword(const vlt::crypto::SafeString8_t& newPassword) {
    // The context's mutex is held from announcing the coming key to pushing it, so that no
    // connection joins or leaves the family in between.
    std::lock_guard<std::recursive_mutex> family(m_context->mutex);
    // Other connections of this file learn the coming key before the re-key commits: one
    // that reads the file between the commit and the push below switches to it by itself
    // instead of failing, or of writing pages under the old key.
    const boost::shared_ptr<vlt::crypto::IKey> coming = DeriveKey(newPassword);
    auto announce = [](SQLCrypto& other, const boost::shared_ptr<vlt::crypto::IKey>& key) {
        if (const auto codec = api::FindCodec(other.GetHandle(), 0)) codec->SetComingKey(key);
    };
    m_context->ForEachOther(this, [&](SQLCrypto& other) { announce(other, coming); });
    const boost::shared_ptr<vlt::crypto::IKey> oldKey = GetKey();
    const int rc = api::ChangePassword(GetHandle(), newPassword);
    const boost::shared_ptr<vlt::crypto::IKey> key = GetKey();
    if (rc != 0 && key == oldKey) {
        // The pages stayed under the old key.
        m_context->ForEachOther(this, [&](SQLCrypto& other) { announce(other, {}); });
        throw SQLite3Exception(rc);
    }
    // The pages are under the new key (even when a later step, such as putting the new
    // side file in place, failed): every connection must follow.
    m_context->ForEachOther(this, [&key](SQLCrypto& other) { ThrowIf(api::SetKeyChecked(other.GetHandle(), key)); });
    if (rc != 0) throw SQLite3Exception(rc);
}

boost::shared_ptr<vlt::crypto::IKey> SQLCrypto::DeriveKey(const vlt::crypto::SafeString8_t& password) const {
    try {
        return api::OpenCryptoFile(GetHandle())->DeriveKey(password);
    } catch (const SQLite3Exception&) {
        throw;
    } catch (...) {
        throw SQLite3Exception(1);
    }
}

vlt::crypto::Buffer SQLCrypto::GetAccessToken() const {
    vlt::crypto::Buffer token;
    ThrowIf(api::GetAccessToken(GetHandle(), token));
    return token;
}

boost::shared_ptr<vlt::crypto::IKey> SQLCrypto::GetKey() const {
    boost::shared_ptr<vlt::crypto::IKey> key;
    ThrowIf(api::GetKey(GetHandle(), key));
    return key;
}

boost::shared_ptr<vlt::crypto::ICrypto> SQLCrypto::GetCrypto() const {
    boost::shared_ptr<vlt::crypto::ICrypto> crypto;
    ThrowIf(api::GetCrypto(GetHandle(), crypto));
    return crypto;
}

bool SQLCrypto::TryLockExclusive() {
    std::lock_guard<std::recursive_mutex> lock(m_lock->mutex);
    if (m_lock->owner) return false;
    m_lock->owner = this;
    return true;
}

bool SQLCrypto::UnlockExclusive() {
    std::lock_guard<std::recursive_mutex> lock(m_lock->mutex);
    if (m_lock->owner != this) return false;
    m_lock->owner = nullptr;
    return true;
}

bool SQLCrypto::IsLockedExclusively() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock->mutex);
    return m_lock->owner != nullptr;
}

bool SQLCrypto::OwnsExclusiveLock() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock->mutex);
    return m_lock->owner == this;
}

}  // namespace sqlite3_wrapper
