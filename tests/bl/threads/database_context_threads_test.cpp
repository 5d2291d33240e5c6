#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../database_context_test_support.h"
#include "bl/dao_provider_exceptions.h"
#include "support/gate.h"

namespace {

using bl_test::AddMemo;
using bl_test::DaoPtr;
using bl_test::Memos;
namespace unlocking = vlt::bl::database_unlocking_result;

// An unlocked vault in a private folder, with a timer that runs each task on a thread of
// its own.
class DatabaseContextThreads : public ::testing::Test {
protected:
    void SetUp() override {
        m_locator.ServeTimer(&m_timer);
        m_faces = bl_test::MakeContext(&m_locator);
        m_faces.impl->SetDatabasePath(bl_test::Utf16(m_folder.File("vault.db")));
        ASSERT_EQ(m_faces.impl->Unlock(bl_test::Password("pw")), unlocking::Unlocked);
        m_provider = m_faces.impl->GetDaoProvider();
    }
    void TearDown() override { m_timer.Join(); }

    std::size_t StoredMemos() {
        std::size_t memos = 0;
        m_provider->ExecuteAction([&](const DaoPtr& dao) { memos = Memos(dao); });
        return memos;
    }

    vault_test::TempFolder m_folder;
    bl_test::ContextLocator m_locator;
    bl_test::ThreadTimer m_timer;
    bl_test::ContextFaces m_faces;
    boost::shared_ptr<vlt::bl::IDaoProvider> m_provider;
};

// Each publication of changes gives one OnDataChanged, on a timer thread and never on the
// writer's; the lock events come on the writer's thread before its action runs and after
// it ends.
TEST_F(DatabaseContextThreads, EventsAndTheirThreads) {
    std::thread::id writer;
    std::vector<std::string> lockEventsDuringAction;
    std::thread thread([&] {
        writer = std::this_thread::get_id();
        for (int i = 0; i < 3; ++i) {
            m_provider->ExecuteAction([&](const DaoPtr& dao) {
                lockEventsDuringAction.push_back(m_locator.lock.Events().back());
                AddMemo(dao, "memo");
            });
        }
    });
    thread.join();
    EXPECT_EQ(lockEventsDuringAction, (std::vector<std::string>{"locked", "locked", "locked"}));
    const std::vector<std::thread::id> lockThreads = m_locator.lock.Threads();
    EXPECT_EQ(lockThreads, std::vector<std::thread::id>(6, writer));

    ASSERT_TRUE(m_locator.changed.WaitFor(3));
    m_timer.Join();
    EXPECT_EQ(m_locator.changed.Events().size(), 3u);
    for (const std::thread::id& id : m_locator.changed.Threads()) {
        EXPECT_NE(id, writer);
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

// Two clients: while the synchronization side runs an action, a business-logic transaction
// is refused with 0xa5890007 at once; while a transaction is open, an action is refused
// with DaoLockException. Nobody waits for the lock.
TEST_F(DatabaseContextThreads, EachSideIsRefusedWhileTheOtherHoldsTheLock) {
    oxa::test::Gate actionRuns, release;
    std::thread sync([&] {
        m_provider->ExecuteAction([&](const DaoPtr& dao) {
            AddMemo(dao, "by the action");
            actionRuns.Open();
            release.Pass();
        });
    });
    actionRuns.Pass();
    EXPECT_EQ(m_faces.context->BeginTransaction(), vlt::bl::eDataAccessLocked);
    EXPECT_EQ(m_faces.context->HasChanges(), 1);
    release.Open();
    sync.join();

    ASSERT_EQ(m_faces.context->BeginTransaction(), 0);
    bool refused = false;
    std::thread action([&] {
        try {
            m_provider->ExecuteAction([](const DaoPtr& dao) { AddMemo(dao, "refused"); });
        } catch (const vlt::bl::DaoLockException&) {
            refused = true;
        }
    });
    action.join();
    EXPECT_TRUE(refused);
    EXPECT_EQ(m_faces.context->Commit(), 0);
    EXPECT_EQ(StoredMemos(), 1u);
}

// Transactions and actions racing for the lock: every attempt either runs or is refused,
// and exactly the actions that ran are stored.
TEST_F(DatabaseContextThreads, RacingClients) {
    constexpr int kRounds = 40;
    std::atomic<int> stored{0};
    std::atomic<int> begun{0};
    std::atomic<bool> unexpected{false};
    std::thread sync([&] {
        for (int i = 0; i < kRounds; ++i) {
            try {
                m_provider->ExecuteAction([](const DaoPtr& dao) { AddMemo(dao, "racing"); });
                ++stored;
            } catch (const vlt::bl::DaoLockException&) {
            }
        }
    });
    std::thread client([&] {
        for (int i = 0; i < kRounds; ++i) {
            const oxa::result_t r = m_faces.context->BeginTransaction();
            if (r == 0) {
                ++begun;
                if (m_faces.context->Commit() != 0) unexpected = true;
            } else if (r != vlt::bl::eDataAccessLocked) {
                unexpected = true;
            }
        }
    });
    sync.join();
    client.join();
    EXPECT_FALSE(unexpected);
    EXPECT_EQ(m_faces.context->HasChanges(), 1);
    EXPECT_EQ(StoredMemos(), static_cast<std::size_t>(stored.load()));
    m_timer.Join();
}

}  // namespace
