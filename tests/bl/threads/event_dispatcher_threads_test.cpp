// An event dispatcher used from several threads at once: deliveries never overlap one
// another, a sink that stays subscribed hears every event exactly once while other threads
// subscribe and unsubscribe, and a sink that throws leaves the dispatcher usable from
// another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bl/event_dispatchers.h"
#include "support/counted.h"
#include "support/service_locator.h"

namespace {

using namespace vlt::bl;

class CountingSink : public oxa::test::Counted<IDataChangedEvents> {
public:
    CountingSink(std::atomic<int>& inside, std::atomic<bool>& overlapped)
        : m_inside(inside), m_overlapped(overlapped) {}
    oxa::result_t OnDataChanged() override {
        if (m_inside.fetch_add(1) != 0) m_overlapped = true;
        ++calls;
        if (throwNext.exchange(false)) {
            --m_inside;
            throw std::runtime_error("sink failed");
        }
        std::this_thread::yield();
        --m_inside;
        return oxa::sOk;
    }
    std::atomic<int> calls{0};
    std::atomic<bool> throwNext{false};

private:
    std::atomic<int>& m_inside;
    std::atomic<bool>& m_overlapped;
};

class EventDispatcherThreadsTest : public ::testing::Test {
protected:
    using Dispatcher = oxa::Object<DataChangedEventsDispatcher, oxa::LocatorObjectFactory>;

    void SetUp() override { ASSERT_EQ(Dispatcher::Create(&locator, dispatcher.receive_typed()), oxa::sOk); }
    void TearDown() override {
        dispatcher.reset();
        EXPECT_EQ(locator.allocator.live.load(), 0);
    }

    oxa::test::ServiceLocator locator;
    oxa::objptr_t<Dispatcher> dispatcher;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
};

TEST_F(EventDispatcherThreadsTest, DeliveriesDoNotOverlapAndAListedSinkHearsEveryEvent) {
    constexpr int kPublishers = 4;
    constexpr int kEventsEach = 300;
    CountingSink steady(inside, overlapped);
    std::vector<std::unique_ptr<CountingSink>> coming(8);
    for (auto& sink : coming) sink = std::make_unique<CountingSink>(inside, overlapped);

    IDataChangedEventsSubscription* subscription = dispatcher.get();
    IDataChangedEvents* event = dispatcher.get();
    ASSERT_EQ(subscription->Subscribe(&steady), oxa::sOk);

    std::atomic<bool> publishing{true};
    std::vector<std::thread> threads;
    for (int p = 0; p < kPublishers; ++p) {
        threads.emplace_back([&] {
            for (int i = 0; i < kEventsEach; ++i) EXPECT_EQ(event->OnDataChanged(), oxa::sOk);
        });
    }
    for (int s = 0; s < 2; ++s) {
        threads.emplace_back([&, s] {
            while (publishing) {
                for (std::size_t i = s; i < coming.size(); i += 2) subscription->Subscribe(coming[i].get());
                for (std::size_t i = s; i < coming.size(); i += 2) subscription->Unsubscribe(coming[i].get());
            }
        });
    }
    for (int p = 0; p < kPublishers; ++p) threads[p].join();
    publishing = false;
    for (std::size_t t = kPublishers; t < threads.size(); ++t) threads[t].join();

    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(steady.calls.load(), kPublishers * kEventsEach);
    for (const auto& sink : coming) EXPECT_EQ(sink->refs.load(), 0);
    ASSERT_EQ(subscription->Unsubscribe(&steady), oxa::sOk);
    EXPECT_EQ(steady.refs.load(), 0);
}

TEST_F(EventDispatcherThreadsTest, ASinkThatThrowsLeavesTheDispatcherFreeForOtherThreads) {
    CountingSink first(inside, overlapped), second(inside, overlapped);
    IDataChangedEventsSubscription* subscription = dispatcher.get();
    IDataChangedEvents* event = dispatcher.get();
    ASSERT_EQ(subscription->Subscribe(&first), oxa::sOk);
    first.throwNext = true;
    EXPECT_THROW(event->OnDataChanged(), std::runtime_error);

    auto other = std::async(std::launch::async, [&] {
        EXPECT_EQ(subscription->Subscribe(&second), oxa::sOk);
        return event->OnDataChanged();
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the mutex stayed locked";
    EXPECT_EQ(other.get(), oxa::sOk);
    EXPECT_EQ(first.calls.load(), 2);
    EXPECT_EQ(second.calls.load(), 1);
    subscription->Unsubscribe(&first);
    subscription->Unsubscribe(&second);
}

}  // namespace
