#pragma once

#include <exception>
#include <mutex>
#include <stdexcept>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/accounts_database.h"
#include "dao/addresses_database.h"
#include "dao/bank_cards_database.h"
#include "dao/bookmarks_database.h"
#include "dao/create_table_builder.h"
#include "dao/dao_events.h"
#include "dao/database.h"
#include "dao/idao.h"
#include "dao/identities_database.h"
#include "dao/journal.h"
#include "dao/notification_center.h"
#include "dao/schema_rows.h"
#include "dao/secure_memos_database.h"
#include "dao/sqlcrypto.h"
#include "dao/transaction_impl.h"
#include "dao/vault_schema.h"

namespace vlt::dao {

// The data-access object over one connection, for I = IDao (DatabaseImpl, over the vault
// file) and I = IInMemoryDao (the working copy in memory). It owns the connection (a copy of
// the one it is given, sharing its engine connection, context and lock), the connection
// list (its own connection, then the parents' list), the recursive transaction mutex that
// all its transactions share, and the six record databases made over the list, its
// notification center and its journal. Entity databases, entries and transactions hold
// the connection only weakly: once the object is gone they fail with "Access violation".
//
// The exclusive lock of the vault file is taken and released through TryLock and Unlock;
// the data-access objects that share the notification center hear about it on its
// dao-access list (each subscribes itself there, filter none) and tell the lock sinks that
// subscribed through them (dao-lock list, filter: their own connection). Lock events run
// synchronously on the thread that took or released the lock, after the lock state's
// mutex is released, so a sink may call the lock operations.
//
// CreateConnection, CreateInMemoryDatabase, ChangePassword and GetAccessToken throw
// std::logic_error "Not supported" unless the final class provides them.
//
// Made only with boost::make_shared and owned through shared pointers (the lock events
// hand out shared_from_this()).
template <typename I>
class BaseDatabaseImpl : public I, public boost::enable_shared_from_this<BaseDatabaseImpl<I>>, private IDaoAccessEvents {
public:
    // Copies connection; builds the list from it and parents; makes the transaction mutex
    // and the record databases (accounts, bookmarks, identities, secure memos, addresses,
    // bank cards); with createSchema, creates the tables entries, entry_keyvalues and
    // groups and then each record database's tables and root groups when they are
    // missing; finally subscribes to the center's dao-access list. When a step throws, what
    // was made is released in reverse order, nothing stays subscribed, and the exception
    // propagates.
    BaseDatabaseImpl(const sqlite3_wrapper::SQLCrypto& connection, const ConnectionList& parents,
                     boost::shared_ptr<NotificationCenter> center, boost::shared_ptr<Journal> journal,
                     bool createSchema)
        : m_connection(boost::make_shared<Database>(connection)),
          m_connections(MakeConnectionList(m_connection, parents)),
          m_transactionMutex(boost::make_shared<std::recursive_mutex>()),
          m_center(std::move(center)),
          m_journal(std::move(journal)),
          m_accounts(boost::make_shared<AccountsDatabase>(m_connections, m_center, m_journal)),
          m_bookmarks(boost::make_shared<BookmarksDatabase>(m_connections, m_center, m_journal)),
          m_identities(boost::make_shared<IdentitiesDatabase>(m_connections, m_center, m_journal)),
          m_secureMemos(boost::make_shared<SecureMemosDatabase>(m_connections, m_center, m_journal)),
          m_addresses(boost::make_shared<AddressesDatabase>(m_connections, m_center, m_journal)),
          m_bankCards(boost::make_shared<BankCardsDatabase>(m_connections, m_center, m_journal)) {
        if (createSchema) CreateSchema();
        m_center->template List<NotificationCenter::kDaoAccess>()->Subscribe(static_cast<IDaoAccessEvents*>(this),
                                                                              nullptr, false);
    }

    // Leaves the dao-access list, releases the exclusive lock when it holds it (the other
    // data-access objects of the center hear about it), then releases the members in
    // reverse order. An exception here (a lock sink that throws) ends the process.
    ~BaseDatabaseImpl() override {
        m_center->template List<NotificationCenter::kDaoAccess>()->UnsubscribeAll(static_cast<IDaoAccessEvents*>(this));
        this->Unlock();
    }

    BaseDatabaseImpl(const BaseDatabaseImpl&) = delete;
    BaseDatabaseImpl& operator=(const BaseDatabaseImpl&) = delete;

    // ---- IDaoLock ----

    bool IsLocked() override {
        sqlite3_wrapper::SQLCrypto::SharedLock& lock = *m_connection->GetSharedLock();
        std::lock_guard<std::recursive_mutex> guard(lock.mutex);
        return lock.owner != nullptr && lock.owner != m_connection.get();
    }

    bool TryLock() override {
        if (!m_connection->TryLockExclusive()) return false;
        m_center->FireDaoAccessEvent(this, access_mode::Exclusive);
        return true;
    }

    bool Unlock() override {
        if (!m_connection->UnlockExclusive()) return false;
        m_center->FireDaoAccessEvent(this, access_mode::Shared);
        return true;
    }

    void Subscribe(IDaoLockEvents* events) override {
        m_center->template List<NotificationCenter::kDaoLock>()->Subscribe(events, LockSource(), false);
    }

    void Unsubscribe(IDaoLockEvents* events) override {
        m_center->template List<NotificationCenter::kDaoLock>()->Unsubscribe(events, LockSource(), false);
    }

    // ---- IDao ----

    boost::shared_ptr<ISecureMemosDatabase> GetSecureMemosDatabase() override { return m_secureMemos; }
    boost::shared_ptr<IBookmarksDatabase> GetBookmarksDatabase() override { return m_bookmarks; }
    boost::shared_ptr<IIdentitiesDatabase> GetIdentitiesDatabase() override { return m_identities; }
    boost::shared_ptr<IAccountsDatabase> GetAccountsDatabase() override { return m_accounts; }
    boost::shared_ptr<IAddressesDatabase> GetAddressesDatabase() override { return m_addresses; }
    boost::shared_ptr<IBankCardsDatabase> GetBankCardsDatabase() override { return m_bankCards; }

    boost::shared_ptr<ITransaction> CreateTransaction() override {
        return boost::make_shared<TransactionImpl>(m_connection, m_transactionMutex, m_center);
    }

    boost::shared_ptr<IDao> CreateConnection() override { throw std::logic_error("Not supported"); }
    boost::shared_ptr<IInMemoryDao> CreateInMemoryDatabase() override { throw std::logic_error("Not supported"); }
    void ChangePassword(const vlt::crypto::SafeString8_t&) override { throw std::logic_error("Not supported"); }
    boost::shared_ptr<IToken> GetAccessToken() override { throw std::logic_error("Not supported"); }

    void SubscribeDataChanged(IDaoDataChangedEvents* events) override {
        m_center->template List<NotificationCenter::kDaoDataChanged>()->Subscribe(events, nullptr, false);
    }

    void UnsubscribeDataChanged(IDaoDataChangedEvents* events) override {
        m_center->template List<NotificationCenter::kDaoDataChanged>()->Unsubscribe(events, nullptr, false);
    }

    // ---- for the final classes and the working copy ----

    // The own connection (element 0 of the list).
    const boost::shared_ptr<Database>& GetConnection() const { return m_connection; }
    const ConnectionList& GetConnections() const { return m_connections; }
    const boost::shared_ptr<NotificationCenter>& GetNotificationCenter() const { return m_center; }
    const boost::shared_ptr<Journal>& GetJournal() const { return m_journal; }
    const boost::shared_ptr<AccountsDatabase>& GetAccounts() const { return m_accounts; }
    const boost::shared_ptr<BookmarksDatabase>& GetBookmarks() const { return m_bookmarks; }
    const boost::shared_ptr<IdentitiesDatabase>& GetIdentities() const { return m_identities; }
    const boost::shared_ptr<SecureMemosDatabase>& GetSecureMemos() const { return m_secureMemos; }
    const boost::shared_ptr<AddressesDatabase>& GetAddresses() const { return m_addresses; }
    const boost::shared_ptr<BankCardsDatabase>& GetBankCards() const { return m_bankCards; }

protected:
    // The mutex that every transaction of this object holds from Begin to its end.
    const boost::shared_ptr<std::recursive_mutex>& GetTransactionMutex() const { return m_transactionMutex; }

private:
    static ConnectionList MakeConnectionList(const boost::shared_ptr<Database>& own, const ConnectionList& parents) {
        ConnectionList list;
        list.reserve(parents.size() + 1);
        list.emplace_back(own);
        list.insert(list.end(), parents.begin(), parents.end());
        return list;
    }

    void CreateSchema() {
        CreateVaultSchema(*m_connection, *m_accounts, *m_bookmarks, *m_identities, *m_secureMemos, *m_addresses,
                          *m_bankCards);
    }

    // The filter of the lock sinks subscribed through this object.
    EventSource LockSource() const { return static_cast<const Database*>(m_connection.get()); }

    // Another data-access object of the center took (Exclusive) or released (Shared) the
    // lock: this object's lock sinks hear that it is locked out, or free again.
    void OnAccess(IDao* source, access_mode::Type mode) override {
        if (source == static_cast<IDao*>(this)) return;
        if (mode != access_mode::Exclusive && mode != access_mode::Shared) return;
        // boost::bad_weak_ptr when this object is being destroyed by its last owner.
        const boost::shared_ptr<IDaoLock> self = this->shared_from_this();
        m_center->template List<NotificationCenter::kDaoLock>()->Notify(
            LockSource(), false, [&self, mode](IDaoLockEvents* events) {
                if (mode == access_mode::Exclusive) {
                    events->OnDaoLocked(self);
                } else {
                    events->OnDaoUnlocked(self);
                }
            });
    }

    boost::shared_ptr<Database> m_connection;
    ConnectionList m_connections;
    boost::shared_ptr<std::recursive_mutex> m_transactionMutex;
    boost::shared_ptr<NotificationCenter> m_center;
    boost::shared_ptr<Journal> m_journal;
    boost::shared_ptr<AccountsDatabase> m_accounts;
    boost::shared_ptr<BookmarksDatabase> m_bookmarks;
    boost::shared_ptr<IdentitiesDatabase> m_identities;
    boost::shared_ptr<SecureMemosDatabase> m_secureMemos;
    boost::shared_ptr<AddressesDatabase> m_addresses;
    boost::shared_ptr<BankCardsDatabase> m_bankCards;
};

}  // namespace vlt::dao
