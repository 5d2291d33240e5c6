// Data-access objects used from several threads: the transactions of one object follow each
// other, and the exclusive lock has at most one holder among the objects of a vault file.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dao/isecure_memo.h"
#include "dao/isecure_memos_database.h"
#include "dao/itransaction.h"
#include "../dao_test_support.h"
#include "../vault_test_support.h"

namespace {

using boost::shared_ptr;
using vlt::dao::IDao;

// Two threads each run transactions on the same data-access object. The second Begin waits
// until the first transaction has ended: without that, the engine would refuse a
// transaction inside the open one. Every write of every transaction is kept.
TEST(DaoThreadsTest, TransactionsOfOneObjectFollowEachOther) {
    vault_test::TempFolder folder;
    const shared_ptr<IDao> dao = dao_test::OpenDao(folder.File("vault.db"), "pw");
    const auto memos = dao->GetSecureMemosDatabase();
    constexpr int kTransactions = 20;
    constexpr int kWrites = 3;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> failures{0};

    auto work = [&] {
        for (int t = 0; t < kTransactions; ++t) {
            try {
                const shared_ptr<vlt::dao::ITransaction> transaction = dao->CreateTransaction();
                transaction->Begin();
                if (++inside != 1) ++overlaps;
                for (int w = 0; w < kWrites; ++w) {
                    memos->CreateSecureMemo("memo", {}, {});
                    std::this_thread::yield();
                }
                --inside;
                transaction->Commit();
            } catch (const std::exception&) {
                ++failures;
            }
        }
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(memos->GetAllSecureMemoGuids(false).size(), static_cast<std::size_t>(2 * kTransactions * kWrites));
}

// Data-access objects of one file on their own threads take and release the lock in a
// loop: never two holders at once, and a sink subscribed through an object that never
// locks hears every take and every release.
TEST(DaoThreadsTest, TheLockHasOneHolderAtATime) {
    vault_test::TempFolder folder;
    const shared_ptr<IDao> watcher = dao_test::OpenDao(folder.File("vault.db"), "pw");
    std::vector<shared_ptr<IDao>> daos;
    for (int i = 0; i < 4; ++i) daos.push_back(watcher->CreateConnection());
    dao_test::LockSink sink;
    watcher->Subscribe(&sink);

    std::atomic<int> holders{0};
    std::atomic<int> doubleHolds{0};
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (const shared_ptr<IDao>& dao : daos) {
        threads.emplace_back([&, dao] {
            for (int round = 0; round < 200; ++round) {
                if (!dao->TryLock()) {
                    std::this_thread::yield();
                    continue;
                }
                ++taken;
                if (++holders != 1) ++doubleHolds;
                std::this_thread::yield();
                --holders;
                dao->Unlock();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    watcher->Unsubscribe(&sink);

    EXPECT_EQ(doubleHolds.load(), 0);
    EXPECT_GT(taken.load(), 0);
    // A release and the next take fire on different threads, so their events may cross;
    // each is heard exactly once.
    const std::vector<std::string> heard = sink.Heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "locked ?"), taken.load());
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "unlocked ?"), taken.load());
    EXPECT_FALSE(watcher->IsLocked());
}

}  // namespace
