#pragma once

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "dao/dao_events.h"

namespace vlt::dao {

class IAccountsDatabase;
class IAddressesDatabase;
class IBankCardsDatabase;
class IBookmarksDatabase;
class IIdentitiesDatabase;
class ISecureMemosDatabase;
class IInMemoryDao;
class IToken;
class ITransaction;

// The exclusive lock of a vault file, through one data-access object. While one
// data-access object holds it, every other connection of the file refuses statements that
// change the database, no second file connection can be made, and the lock sinks
// subscribed through the other data-access objects of the same notification center hear
// OnDaoLocked (and OnDaoUnlocked when it is released).
class IDaoLock {
public:
    // True when another connection of the vault file holds the lock; false when it is free
    // or held by this data-access object.
    virtual bool IsLocked() = 0;
    // Takes the lock when nobody holds it; false when anybody does, this data-access
    // object included (not re-entrant).
    virtual bool TryLock() = 0;
    // Releases the lock when this data-access object holds it; false otherwise.
    virtual bool Unlock() = 0;
    // Adds a lock sink that hears about the other data-access objects' lock changes as
    // they concern this one. std::logic_error "Null pointer argument" for a null sink,
    // "Events already subscribed" when it is already subscribed through this object.
    virtual void Subscribe(IDaoLockEvents* events) = 0;
    // Removes the sink's subscription through this object; none is no error.
    virtual void Unsubscribe(IDaoLockEvents* events) = 0;

    virtual ~IDaoLock() = default;
};

// The data-access object: the vault's one handle on stored records. It owns one database
// connection, the six record databases over it, hands out transactions and carries the
// exclusive lock. Objects are shared through boost::shared_ptr.
class IDao : public IDaoLock {
public:
    // The record databases: the same object on every call, never empty.
    virtual boost::shared_ptr<ISecureMemosDatabase> GetSecureMemosDatabase() = 0;
    virtual boost::shared_ptr<IBookmarksDatabase> GetBookmarksDatabase() = 0;
    virtual boost::shared_ptr<IIdentitiesDatabase> GetIdentitiesDatabase() = 0;
    virtual boost::shared_ptr<IAccountsDatabase> GetAccountsDatabase() = 0;
    virtual boost::shared_ptr<IAddressesDatabase> GetAddressesDatabase() = 0;
    virtual boost::shared_ptr<IBankCardsDatabase> GetBankCardsDatabase() = 0;

    // A new transaction on this object's connection, not yet begun.
    virtual boost::shared_ptr<ITransaction> CreateTransaction() = 0;
    // File data-access object only: a new data-access object over a second connection to
    // the same vault file, sharing this one's notification center. DaoExclusiveLockException
    // while any connection of the file holds the exclusive lock.
    virtual boost::shared_ptr<IDao> CreateConnection() = 0;
    // A working copy in memory in front of this data-access object.
    virtual boost::shared_ptr<IInMemoryDao> CreateInMemoryDatabase() = 0;
    // File data-access object only: re-keys the vault file under the new password and
    // re-encrypts every encrypted value of the records. No entity event is delivered.
    virtual void ChangePassword(const vlt::crypto::SafeString8_t& password) = 0;
    // File data-access object only: the connection's access token.
    virtual boost::shared_ptr<IToken> GetAccessToken() = 0;

    // Adds a sink of the end of change scopes. std::logic_error "Null pointer argument" for
    // a null sink, "Events already subscribed" for a second equal subscription.
    virtual void SubscribeDataChanged(IDaoDataChangedEvents* events) = 0;
    // Removes the sink; none is no error.
    virtual void UnsubscribeDataChanged(IDaoDataChangedEvents* events) = 0;
};

// The data-access object of an in-memory working copy of the vault.
class IInMemoryDao : public IDao {
public:
    // Writes this working copy into target (a file data-access object or another working
    // copy) in one transaction of the target.
    virtual void CopyTo(const boost::shared_ptr<IDao>& target) = 0;
};

}  // namespace vlt::dao
