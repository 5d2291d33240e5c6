#include "dao/database_impl.h"

#include <mutex>
#include <vector>

#include <boost/make_shared.hpp>

#include "dao/guid.h"
#include "dao/iaccounts_database.h"
#include "dao/ibank_cards_database.h"
#include "dao/ientry_record.h"
#include "dao/iidentities_database.h"
#include "dao/iidentity_record.h"
#include "dao/ilogin.h"
#include "dao/in_memory_database_impl.h"
#include "dao/isecure_memo.h"
#include "dao/isecure_memos_database.h"
#include "dao/token.h"

namespace vlt::dao {

namespace {

using KeyPtr = boost::shared_ptr<vlt::crypto::IKey>;

// Moves every entry of a kind that Get finds among guids from oldKey to newKey.
template <typename Get>
void ReEncryptEach(const std::vector<Guid>& guids, Get get, const KeyPtr& newKey, const KeyPtr& oldKey) {
    for (const Guid& guid : guids) {
        if (const auto entry = get(guid)) entry->ReEncrypt(newKey, oldKey);
    }
}

}  // namespace

DatabaseImpl::DatabaseImpl(const sqlite3_wrapper::SQLCrypto& connection,
                           const boost::shared_ptr<NotificationCenter>& center)
    : DatabaseImpl(connection, center, true) {}

DatabaseImpl::DatabaseImpl(const sqlite3_wrapper::SQLCrypto& connection,
                           const boost::shared_ptr<NotificationCenter>& center, bool createSchema)
    : BaseDatabaseImpl<IDao>(connection, ConnectionList(), center, boost::shared_ptr<Journal>(), createSchema) {}

boost::shared_ptr<IDao> DatabaseImpl::CreateConnection() {
    const sqlite3_wrapper::SQLCrypto second(*GetConnection(), sqlite3_wrapper::SQLCrypto::kSameFile);
    return boost::make_shared<DatabaseImpl>(second, GetNotificationCenter(), false);
}

boost::shared_ptr<IInMemoryDao> DatabaseImpl::CreateInMemoryDatabase() {
    return InMemoryDatabaseImpl::MakeWorkingCopy(*GetConnection(), GetConnections());
}

boost::shared_ptr<IToken> DatabaseImpl::GetAccessToken() {
    return CreateToken(GetConnection()->GetAccessToken());
}

void DatabaseImpl::ChangePassword(const vlt::crypto::SafeString8_t& password) {
    NotificationCenter& center = *GetNotificationCenter();
    center.BeginDeferring();
    try {
        ReKey(password);
    } catch (...) {
        center.EndDeferring(false);
        throw;
    }
    // After the transaction mutex is free, as at the end of a transaction.
    center.EndDeferring(false);
}

void DatabaseImpl::ReKey(const vlt::crypto::SafeString8_t& password) {
    std::lock_guard<std::recursive_mutex> serial(*GetTransactionMutex());
    Database& connection = *GetConnection();
    const KeyPtr oldKey = connection.GetKey();
    const KeyPtr newKey = connection.DeriveKey(password);

    // The values first, all or nothing: until the re-key below has committed, the page key
    // stays the old one and the values keep moving together with it.
    ReEncryptEntries(newKey, oldKey);
    try {
        connection.ChangePassword(password);
    } catch (...) {
        if (connection.GetKey() == oldKey) {
            // The pages stayed under the old key: so must the values.
            ReEncryptEntries(oldKey, newKey);
        } else {
            // The pages moved (a later step of the change failed): the values match them.
            connection.NextGeneration();
        }
        throw;
    }
    connection.NextGeneration();
}

void DatabaseImpl::ReEncryptEntries(const KeyPtr& newKey, const KeyPtr& oldKey) {
    Database& connection = *GetConnection();
    connection.BeginTransaction();
    try {
        const auto& accounts = GetAccounts();
        ReEncryptEach(accounts->GetLoginGuids(false), [&](const Guid& guid) { return accounts->GetLogin(guid); },
                      newKey, oldKey);
        const auto& identities = GetIdentities();
        ReEncryptEach(identities->GetAllIdentityRecordGuids(false),
                      [&](const Guid& guid) { return identities->GetIdentityRecord(guid); }, newKey, oldKey);
        const auto& memos = GetSecureMemos();
        ReEncryptEach(memos->GetAllSecureMemoGuids(false),
                      [&](const Guid& guid) { return memos->GetSecureMemo(guid); }, newKey, oldKey);
        const auto& bankCards = GetBankCards();
        ReEncryptEach(bankCards->GetAllBankCardRecords(false),
                      [&](const Guid& guid) { return bankCards->GetBankCardRecord(guid); }, newKey, oldKey);
        connection.CommitTransaction();
    } catch (...) {
        try {
            // A failed COMMIT has already been rolled back by Execute; this then fails too.
            connection.RollbackTransaction();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace vlt::dao
