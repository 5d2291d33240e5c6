#include "dao/dao_accessor.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <gtest/gtest.h>

#include "dao/dao_exceptions.h"
#include "dao/iaddresses_database.h"
#include "dao/itransaction.h"
#include "dao/vault_schema.h"
#include "dao_test_support.h"
#include "vault_test_support.h"

namespace {

using vlt::dao::DaoLockFailedException;
using vlt::dao::IDao;
using vlt::dao::IDaoAccessor;
using DaoPtr = boost::shared_ptr<IDao>;

// Counts its notices and keeps the data-access object of the last one.
class Listener : public vlt::dao::IDaoEvent {
public:
    void OnDaoEvent(const DaoPtr& dao) override {
        ++notices;
        last = dao.get();
        if (onNotice) onNotice();
    }

    int notices = 0;
    IDao* last = nullptr;
    std::function<void()> onNotice;
};

// A lock sink that throws when told that the vault was locked.
class ThrowingLockSink : public vlt::dao::IDaoLockEvents {
public:
    void OnDaoLocked(const boost::shared_ptr<vlt::dao::IDaoLock>&) override { throw std::runtime_error("sink"); }
    void OnDaoUnlocked(const boost::shared_ptr<vlt::dao::IDaoLock>&) override {}
};

struct WorkFailure : std::runtime_error {
    WorkFailure() : std::runtime_error("work failed") {}
};

// The vault opened by the caller (m_dao) and an accessor over a second connection.
class DaoAccessor : public ::testing::Test {
protected:
    void SetUp() override {
        m_dao = dao_test::OpenDao(m_folder.File("vault.db"), "pw");
        m_accessor = vlt::dao::CreateDaoAccessor(m_dao);
    }

    static void AddAddress(const DaoPtr& dao, const std::string& name) {
        dao->GetAddressesDatabase()->CreateAddress(name, vlt::dao::RootAddressGroupGuid(), vlt::dao::Guid{});
    }

    // Addresses as the caller's own connection reads them (committed data only).
    std::size_t StoredAddresses() const { return m_dao->GetAddressesDatabase()->GetAllAddresses(true).size(); }

    // The accessor's own data-access object, as its work receives it.
    IDao* AccessorDao(IDaoAccessor& accessor) const {
        IDao* dao = nullptr;
        accessor.Access([&](const DaoPtr& given) { dao = given.get(); });
        return dao;
    }

    vault_test::TempFolder m_folder;
    DaoPtr m_dao;
    boost::shared_ptr<IDaoAccessor> m_accessor;
};

// The work runs on a data-access object of the accessor's own, under the exclusive lock and
// in one transaction: the caller's connection can neither write nor see the work's rows
// before the commit, and after it the rows are stored and the vault is free again.
TEST_F(DaoAccessor, WorkRunsUnderTheExclusiveLockInOneTransaction) {
    bool ran = false;
    m_accessor->Access([&](const DaoPtr& dao) {
        ran = true;
        EXPECT_NE(dao.get(), m_dao.get());
        EXPECT_TRUE(m_dao->IsLocked());
        EXPECT_FALSE(dao->IsLocked());
        AddAddress(dao, "first");
        AddAddress(dao, "second");
        EXPECT_EQ(StoredAddresses(), 0u);
        EXPECT_THROW(AddAddress(m_dao, "caller"), vlt::dao::DaoExclusiveLockException);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(StoredAddresses(), 2u);
    EXPECT_FALSE(m_dao->IsLocked());
    ASSERT_TRUE(m_dao->TryLock());
    EXPECT_TRUE(m_dao->Unlock());
}

// Work that fails, and an empty function: the transaction is rolled back, the vault is
// unlocked, and the failure reaches the caller unchanged.
TEST_F(DaoAccessor, FailedWorkIsRolledBackAndUnlocks) {
    struct Case {
        const char* name;
        IDaoAccessor::AccessFunction work;
        bool (*isExpected)(const std::exception&);
    };
    const std::vector<Case> cases = {
        {"throwing work",
         [](const DaoPtr& dao) {
             AddAddress(dao, "lost");
             throw WorkFailure();
         },
         [](const std::exception& e) { return dynamic_cast<const WorkFailure*>(&e) != nullptr; }},
        {"empty function", IDaoAccessor::AccessFunction(),
         [](const std::exception& e) { return dynamic_cast<const boost::bad_function_call*>(&e) != nullptr; }},
    };
    for (const Case& c : cases) {
        for (const bool tryAccess : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (tryAccess ? " (TryAccess)" : " (Access)"));
            try {
                if (tryAccess) {
                    m_accessor->TryAccess(c.work);
                } else {
                    m_accessor->Access(c.work);
                }
                ADD_FAILURE() << "no exception";
            } catch (const std::exception& e) {
                EXPECT_TRUE(c.isExpected(e)) << e.what();
            }
            EXPECT_EQ(StoredAddresses(), 0u);
            EXPECT_FALSE(m_dao->IsLocked());
            EXPECT_TRUE(m_accessor->TryAccess([](const DaoPtr& dao) { AddAddress(dao, "kept"); }));
            EXPECT_EQ(StoredAddresses(), 1u);
            m_accessor->Access([](const DaoPtr& dao) {
                for (const vlt::dao::Guid& guid : dao->GetAddressesDatabase()->GetAllAddresses(false)) {
                    dao->GetAddressesDatabase()->GetAddress(guid)->Delete();
                }
            });
        }
    }
}

// While anybody holds the exclusive lock (the caller's data-access object, another
// accessor, or this accessor's own outer call) Access refuses with DaoLockFailedException and
// TryAccess answers false; the work is not run and the holder keeps the lock.
TEST_F(DaoAccessor, LockHeldElsewhereRefusesWithoutRunningTheWork) {
    const boost::shared_ptr<IDaoAccessor> other = vlt::dao::CreateDaoAccessor(m_dao);
    int runs = 0;
    const IDaoAccessor::AccessFunction work = [&](const DaoPtr&) { ++runs; };
    auto expectRefused = [&](IDaoAccessor& accessor) {
        EXPECT_THROW(accessor.Access(work), DaoLockFailedException);
        EXPECT_FALSE(accessor.TryAccess(work));
    };

    ASSERT_TRUE(m_dao->TryLock());
    expectRefused(*m_accessor);
    EXPECT_TRUE(m_dao->Unlock());

    m_accessor->Access([&](const DaoPtr& dao) {
        expectRefused(*other);
        expectRefused(*m_accessor);  // nested on the same accessor
        EXPECT_TRUE(m_dao->IsLocked());
        AddAddress(dao, "outer");  // the outer access still holds lock and transaction
    });
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(StoredAddresses(), 1u);
    EXPECT_FALSE(m_dao->IsLocked());
}

// A second connection cannot be made while the vault is locked.
TEST_F(DaoAccessor, CreateDaoAccessorRefusedWhileTheVaultIsLocked) {
    ASSERT_TRUE(m_dao->TryLock());
    EXPECT_THROW(vlt::dao::CreateDaoAccessor(m_dao), vlt::dao::DaoExclusiveLockException);
    EXPECT_TRUE(m_dao->Unlock());
    EXPECT_NO_THROW(vlt::dao::CreateDaoAccessor(m_dao));
}

// A lock sink of another data-access object throws when the accessor takes the lock: the
// failure reaches the caller and the lock is given back instead of staying with the
// accessor for good.
TEST_F(DaoAccessor, LockSinkFailureLeavesTheVaultUnlocked) {
    ThrowingLockSink sink;
    m_dao->Subscribe(&sink);
    int runs = 0;
    EXPECT_THROW(m_accessor->Access([&](const DaoPtr&) { ++runs; }), std::runtime_error);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(m_dao->IsLocked());
    m_dao->Unsubscribe(&sink);
    EXPECT_TRUE(m_accessor->TryAccess([&](const DaoPtr&) { ++runs; }));
    EXPECT_EQ(runs, 1);
}

// Listeners hear of changes committed by others (another accessor, the caller's own
// transaction), once each, with the accessor's data-access object; not of the accessor's
// own changes, nor of rolled-back ones, nor of scopes without changes.
TEST_F(DaoAccessor, ListenersHearOfChangesByOthersOnly) {
    const boost::shared_ptr<IDaoAccessor> other = vlt::dao::CreateDaoAccessor(m_dao);
    Listener listener;
    m_accessor->Subscribe(&listener);

    m_accessor->Access([](const DaoPtr& dao) { AddAddress(dao, "own"); });
    EXPECT_EQ(listener.notices, 0);

    other->Access([](const DaoPtr& dao) { AddAddress(dao, "by other accessor"); });
    EXPECT_EQ(listener.notices, 1);
    EXPECT_EQ(listener.last, AccessorDao(*m_accessor));

    other->Access([](const DaoPtr&) {});  // no change
    EXPECT_THROW(other->Access([](const DaoPtr& dao) {
        AddAddress(dao, "rolled back");
        throw WorkFailure();
    }),
                 WorkFailure);
    EXPECT_EQ(listener.notices, 1);

    const boost::shared_ptr<vlt::dao::ITransaction> transaction = m_dao->CreateTransaction();
    transaction->Begin();
    AddAddress(m_dao, "by caller");
    EXPECT_EQ(listener.notices, 1);  // not before the commit
    transaction->Commit();
    EXPECT_EQ(listener.notices, 2);
    EXPECT_EQ(StoredAddresses(), 3u);
}

// Subscribe keeps one entry per listener, in subscription order; Unsubscribe removes it, and
// a listener that is not subscribed is no error; a null listener is refused.
TEST_F(DaoAccessor, SubscriptionsKeepOneEntryPerListener) {
    const boost::shared_ptr<IDaoAccessor> other = vlt::dao::CreateDaoAccessor(m_dao);
    Listener first, second;
    std::vector<Listener*> order;
    first.onNotice = [&] { order.push_back(&first); };
    second.onNotice = [&] { order.push_back(&second); };
    m_accessor->Subscribe(&second);
    m_accessor->Subscribe(&first);
    m_accessor->Subscribe(&second);
    other->Access([](const DaoPtr& dao) { AddAddress(dao, "a"); });
    EXPECT_EQ(order, (std::vector<Listener*>{&second, &first}));

    m_accessor->Unsubscribe(&second);
    m_accessor->Unsubscribe(&second);
    other->Access([](const DaoPtr& dao) { AddAddress(dao, "b"); });
    EXPECT_EQ(second.notices, 1);
    EXPECT_EQ(first.notices, 2);

    try {
        m_accessor->Subscribe(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Null pointer argument");
    }
}

// A listener may unsubscribe itself and others from inside its notice: the delivery goes on
// safely, and a listener removed meanwhile is not told.
TEST_F(DaoAccessor, ListenerMayUnsubscribeDuringItsNotice) {
    const boost::shared_ptr<IDaoAccessor> other = vlt::dao::CreateDaoAccessor(m_dao);
    Listener first, second;
    first.onNotice = [&] {
        m_accessor->Unsubscribe(&first);
        m_accessor->Unsubscribe(&second);
    };
    m_accessor->Subscribe(&first);
    m_accessor->Subscribe(&second);
    other->Access([](const DaoPtr& dao) { AddAddress(dao, "a"); });
    other->Access([](const DaoPtr& dao) { AddAddress(dao, "b"); });
    EXPECT_EQ(first.notices, 1);
    EXPECT_EQ(second.notices, 0);
}

// The access-event face (nothing in the system subscribes it): while another data-access
// object holds the lock, notices are held back; its release delivers them once.
TEST_F(DaoAccessor, NoticesAreHeldBackWhileAnotherHoldsTheLock) {
    vlt::dao::DaoAccessorImpl accessor(m_dao->CreateConnection());
    // The face is a private base; a C-style cast reaches it as the center would.
    auto* access = (vlt::dao::IDaoAccessEvents*)&accessor;
    Listener listener;
    accessor.Subscribe(&listener);

    access->OnAccess(m_dao.get(), vlt::dao::access_mode::Exclusive);
    m_accessor->Access([](const DaoPtr& dao) { AddAddress(dao, "while held"); });
    m_accessor->Access([](const DaoPtr& dao) { AddAddress(dao, "again"); });
    EXPECT_EQ(listener.notices, 0);
    access->OnAccess(m_dao.get(), static_cast<vlt::dao::access_mode::Type>(7));  // unknown: nothing
    EXPECT_EQ(listener.notices, 0);
    access->OnAccess(m_dao.get(), vlt::dao::access_mode::Shared);
    EXPECT_EQ(listener.notices, 1);
    access->OnAccess(m_dao.get(), vlt::dao::access_mode::Shared);  // nothing pending
    EXPECT_EQ(listener.notices, 1);
}

}  // namespace
