// Accessors of one vault used from several threads: their work never overlaps, an access
// refused because another holds the lock runs nothing, and each accessor's listeners hear
// of exactly the changes the other accessors committed.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dao/dao_accessor.h"
#include "dao/dao_exceptions.h"
#include "dao/iaddresses_database.h"
#include "dao/vault_schema.h"
#include "../../support/gate.h"
#include "../dao_test_support.h"
#include "../vault_test_support.h"

namespace {

using vlt::dao::IDao;
using vlt::dao::IDaoAccessor;
using DaoPtr = boost::shared_ptr<IDao>;

class CountingListener : public vlt::dao::IDaoEvent {
public:
    void OnDaoEvent(const DaoPtr&) override { ++notices; }
    std::atomic<int> notices{0};
};

class DaoAccessorThreads : public ::testing::Test {
protected:
    void SetUp() override {
        m_dao = dao_test::OpenDao(m_folder.File("vault.db"), "pw");
    }

    static void AddAddress(const DaoPtr& dao) {
        dao->GetAddressesDatabase()->CreateAddress("a", vlt::dao::RootAddressGroupGuid(), vlt::dao::Guid{});
    }

    vault_test::TempFolder m_folder;
    DaoPtr m_dao;
};

TEST_F(DaoAccessorThreads, AccessesNeverOverlapAndListenersHearTheOthers) {
    constexpr int kAccessors = 2;
    constexpr int kThreadsPerAccessor = 2;
    constexpr int kAccessesPerThread = 15;
    std::vector<boost::shared_ptr<IDaoAccessor>> accessors;
    std::vector<CountingListener> listeners(kAccessors);
    for (int i = 0; i < kAccessors; ++i) {
        accessors.push_back(vlt::dao::CreateDaoAccessor(m_dao));
        accessors.back()->Subscribe(&listeners[i]);
    }

    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    oxa::test::Gate start;
    std::vector<std::thread> threads;
    for (int t = 0; t < kAccessors * kThreadsPerAccessor; ++t) {
        IDaoAccessor& accessor = *accessors[t % kAccessors];
        threads.emplace_back([&, t] {
            start.Pass();
            for (int done = 0; done < kAccessesPerThread;) {
                const IDaoAccessor::AccessFunction work = [&](const DaoPtr& dao) {
                    if (inside.fetch_add(1) != 0) ++overlaps;
                    AddAddress(dao);
                    inside.fetch_sub(1);
                };
                if (t % 2 == 0) {
                    try {
                        accessor.Access(work);
                        ++done;
                    } catch (const vlt::dao::DaoLockFailedException&) {
                    }
                } else if (accessor.TryAccess(work)) {
                    ++done;
                }
                std::this_thread::yield();
            }
        });
    }
    start.Open();
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(overlaps.load(), 0);
    const int perAccessor = kThreadsPerAccessor * kAccessesPerThread;
    EXPECT_EQ(m_dao->GetAddressesDatabase()->GetAllAddresses(true).size(),
              static_cast<std::size_t>(kAccessors * perAccessor));
    for (int i = 0; i < kAccessors; ++i) {
        EXPECT_EQ(listeners[i].notices.load(), (kAccessors - 1) * perAccessor) << i;
        accessors[i]->Unsubscribe(&listeners[i]);
    }
    EXPECT_FALSE(m_dao->IsLocked());
}

// While one thread's work runs, another thread's accessor is refused at once and runs
// nothing; once the work is done it gets through.
TEST_F(DaoAccessorThreads, AccessRefusedWhileAnotherThreadWorks) {
    const boost::shared_ptr<IDaoAccessor> first = vlt::dao::CreateDaoAccessor(m_dao);
    const boost::shared_ptr<IDaoAccessor> second = vlt::dao::CreateDaoAccessor(m_dao);
    oxa::test::Gate working, finish;
    std::thread worker([&] {
        first->Access([&](const DaoPtr& dao) {
            AddAddress(dao);
            working.Open();
            finish.Pass();
        });
    });
    working.Pass();
    int runs = 0;
    EXPECT_FALSE(second->TryAccess([&](const DaoPtr&) { ++runs; }));
    EXPECT_THROW(second->Access([&](const DaoPtr&) { ++runs; }), vlt::dao::DaoLockFailedException);
    finish.Open();
    worker.join();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(second->TryAccess([&](const DaoPtr& dao) {
        ++runs;
        AddAddress(dao);
    }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(m_dao->GetAddressesDatabase()->GetAllAddresses(true).size(), 2u);
}

}  // namespace
