#pragma once

// Helpers shared by the business-logic tests: a vault file in a private folder, a way to
// store and count secure memos in it, and a data-access object double whose lock, working
// copy and copy-back the test controls.

#include <functional>
#include <stdexcept>
#include <string>

#include <boost/shared_ptr.hpp>

#include "dao/dao_test_support.h"
#include "dao/idao.h"
#include "dao/isecure_memos_database.h"
#include "dao/vault_schema.h"
#include "dao/vault_test_support.h"

namespace bl_test {

using DaoPtr = boost::shared_ptr<vlt::dao::IDao>;

// Stores a memo named name through dao (a file data-access object or a working copy).
inline void AddMemo(const DaoPtr& dao, const std::string& name) {
    dao->GetSecureMemosDatabase()->CreateSecureMemo(name, vlt::dao::RootSecureMemoGroupGuid(), vlt::dao::Guid{});
}

// The memos that dao lists.
inline std::size_t Memos(const DaoPtr& dao) {
    return dao->GetSecureMemosDatabase()->GetAllSecureMemoGuids(true).size();
}

// A data-access object double: TryLock answers canLock, the working copy comes from
// makeCopy, CopyTo runs copyTo; lock calls are counted. Every other operation throws.
class FakeDao : public vlt::dao::IInMemoryDao {
public:
    FakeDao() {
        makeCopy = [] { return boost::shared_ptr<vlt::dao::IInMemoryDao>(new FakeDao()); };
        copyTo = [](const boost::shared_ptr<vlt::dao::IDao>&) {};
    }

    bool IsLocked() override { return false; }
    bool TryLock() override {
        ++tryLocks;
        if (!canLock) return false;
        locked = true;
        return true;
    }
    bool Unlock() override {
        ++unlocks;
        const bool was = locked;
        locked = false;
        return was;
    }
    void Subscribe(vlt::dao::IDaoLockEvents*) override { Unexpected(); }
    void Unsubscribe(vlt::dao::IDaoLockEvents*) override { Unexpected(); }
    boost::shared_ptr<vlt::dao::ISecureMemosDatabase> GetSecureMemosDatabase() override { Unexpected(); }
    boost::shared_ptr<vlt::dao::IBookmarksDatabase> GetBookmarksDatabase() override { Unexpected(); }
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> GetIdentitiesDatabase() override { Unexpected(); }
    boost::shared_ptr<vlt::dao::IAccountsDatabase> GetAccountsDatabase() override { Unexpected(); }
    boost::shared_ptr<vlt::dao::IAddressesDatabase> GetAddressesDatabase() override { Unexpected(); }
    boost::shared_ptr<vlt::dao::IBankCardsDatabase> GetBankCardsDatabase() override { Unexpected(); }
    boost::shared_ptr<vlt::dao::ITransaction> CreateTransaction() override { Unexpected(); }
    boost::shared_ptr<vlt::dao::IDao> CreateConnection() override { Unexpected(); }
    boost::shared_ptr<vlt::dao::IInMemoryDao> CreateInMemoryDatabase() override { return makeCopy(); }
    void ChangePassword(const vlt::crypto::SafeString8_t&) override { Unexpected(); }
    boost::shared_ptr<vlt::dao::IToken> GetAccessToken() override { Unexpected(); }
    void SubscribeDataChanged(vlt::dao::IDaoDataChangedEvents*) override { Unexpected(); }
    void UnsubscribeDataChanged(vlt::dao::IDaoDataChangedEvents*) override { Unexpected(); }
    void CopyTo(const boost::shared_ptr<vlt::dao::IDao>& target) override { copyTo(target); }

    bool canLock = true;
    bool locked = false;
    int tryLocks = 0;
    int unlocks = 0;
    std::function<boost::shared_ptr<vlt::dao::IInMemoryDao>()> makeCopy;
    std::function<void(const boost::shared_ptr<vlt::dao::IDao>&)> copyTo;

private:
    [[noreturn]] static void Unexpected() { throw std::logic_error("not used by the test"); }
};

}  // namespace bl_test
