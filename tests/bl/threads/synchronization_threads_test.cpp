#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "../synchronization_test_support.h"
#include "bl/database_provider_impl.h"
#include "support/gate.h"

namespace {

using bl_test::FakeSynchronizer;
using bl_test::Password;
namespace run_result = vlt::sync_db::synchronization_result;

// Runs each action at once, on no data-access object.
class DirectDaoProvider : public vlt::bl::IDaoProvider {
public:
    void ExecuteAction(const Action& action) override { action(boost::shared_ptr<vlt::dao::IDao>()); }
    void SetDataChangeListener(const boost::weak_ptr<vlt::bl::IDataChangeEvent>&) override {}
    void ResetDataChangeListener() override {}
};

// The synchronizer's reports arrive on its threads while clients read the status and the
// database object unlocks and locks the cloud side: every report reaches the sink once, and
// the status and cloud state stay values that the operations write.
TEST(SynchronizationThreads, ReportsRaceClientsAndLifecycleCalls) {
    bl_test::SynchronizationServices services;
    const auto synchronizer = boost::make_shared<FakeSynchronizer>();
    synchronizer->cloudChanges = true;
    synchronizer->cloudPassword = "pw";
    const auto context = vlt::bl::CreateSynchronizationContextImpl(
        &services.locator, boost::make_shared<DirectDaoProvider>(), bl_test::FactoryOf(synchronizer));
    oxa::objptr_t<vlt::bl::ISynchronizationContext> clients;
    ASSERT_EQ(context->QueryInterface(oxa::iid_of<vlt::bl::ISynchronizationContext>, clients.receive()), oxa::sOk);
    vlt::sync_db::ISynchronizationCallback* callback = synchronizer->callback;

    constexpr int kRuns = 300;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRuns; ++i) {
                callback->OnSynchronizationStarted();
                callback->OnSynchronizationFinished(static_cast<run_result::Type>((i + t) % 7), i % 2 == 0);
                if (i % 10 == 0) callback->OnDownloadFailed();
            }
        });
    }
    threads.emplace_back([&] {
        while (!done) {
            vlt::bl::synchronization_status::Type status;
            EXPECT_EQ(clients->GetSynchronizationStatus(status), oxa::sOk);
            EXPECT_LE(status.value(), 5u);
            EXPECT_LE(static_cast<std::uint32_t>(context->GetCloudDatabaseState()), 2u);
        }
    });
    threads.emplace_back([&] {
        while (!done) {
            context->Unlock(Password("pw"), false);
            context->TryLock();
        }
    });
    threads[0].join();
    threads[1].join();
    done = true;
    threads[2].join();
    threads[3].join();

    const std::size_t expected = 2 * (2 * kRuns + kRuns / 10);
    EXPECT_EQ(services.sink.Events().size(), expected);
    EXPECT_EQ(services.sink.refs.load(), 0);
}

// The synchronizer's changes run one at a time, and Unsubscribe returns only after a notice
// being delivered has been handled.
TEST(SynchronizationThreads, DatabaseProviderSerialisesUpdatesAndNotices) {
    const auto provider = boost::make_shared<vlt::bl::DatabaseProviderImpl>();
    provider->Init(boost::make_shared<DirectDaoProvider>());

    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<std::thread> updaters;
    for (int t = 0; t < 4; ++t) {
        updaters.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                provider->Update([&](const bl_test::DaoPtr&) {
                    const int now = ++inside;
                    int seen = most.load();
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {
                    }
                    std::this_thread::yield();
                    --inside;
                });
            }
        });
    }
    for (std::thread& t : updaters) t.join();
    EXPECT_EQ(most.load(), 1);

    struct BlockingHandler : vlt::sync_db::IDatabaseChangeEvent {
        void OnDatabaseChanged() override {
            entered.Open();
            release.Pass();
            handled = true;
        }
        oxa::test::Gate entered;
        oxa::test::Gate release;
        std::atomic<bool> handled{false};
    } handler;
    provider->Subscribe(&handler);
    std::thread notifier([&] { provider->OnDataChange(); });
    handler.entered.Pass();
    std::atomic<bool> unsubscribed{false};
    std::thread unsubscriber([&] {
        provider->Unsubscribe();
        unsubscribed = true;
        EXPECT_TRUE(handler.handled);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(unsubscribed);
    handler.release.Open();
    notifier.join();
    unsubscriber.join();
    EXPECT_TRUE(unsubscribed);
}

}  // namespace
