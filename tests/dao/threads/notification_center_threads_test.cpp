// The notification center used from several threads: a deferral begun while another thread
// ends one is kept apart from that end, and concurrent posts, subscriptions and deferrals
// lose and repeat no event.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include "dao/notification_center.h"
#include "../../support/gate.h"
#include "../notification_test_support.h"

namespace {

using notification_test::Center;
using oxa::test::Gate;
using notification_test::EntityAt;
using notification_test::ForEachEntityList;
using notification_test::MakeEntity;
using notification_test::NumberOf;

// Counts the calls it gets on every entity list, and notes the numbers of the entities.
class CountingSink {
public:
    template <std::size_t N>
    class Face : public Center::ListType<N>::Sink {
        using X = EntityAt<N>;

    public:
        explicit Face(CountingSink& owner) : m_owner(owner) {}
        void OnAdded(boost::shared_ptr<X> entity) override { m_owner.Called(NumberOf(entity)); }
        void OnChanged(boost::shared_ptr<X> entity) override { m_owner.Called(NumberOf(entity)); }
        void OnDeleted(boost::shared_ptr<X> entity) override { m_owner.Called(NumberOf(entity)); }

    private:
        CountingSink& m_owner;
    };

    void Called(int number) {
        ++calls;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_numbers.push_back(number);
    }
    std::vector<int> Numbers() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_numbers;
    }

    std::atomic<long> calls{0};

private:
    std::mutex m_mutex;
    std::vector<int> m_numbers;
};

template <typename Sequence>
struct FacesOf;
template <std::size_t... I>
struct FacesOf<std::index_sequence<I...>> {
    using type = std::tuple<CountingSink::Face<I>...>;
    static type Make(CountingSink& sink) { return type(CountingSink::Face<I>(sink)...); }
};
using AllFaces = FacesOf<std::make_index_sequence<Center::kEntityListCount>>;

// A CountingSink's faces on all 20 entity lists, subscribed while it lives.
class EveryListSubscription {
public:
    EveryListSubscription(const Center& center, CountingSink& sink, bool immediate)
        : m_faces(AllFaces::Make(sink)), m_center(center) {
        ForEachEntityList(
            [&](auto index) { m_center.List<index>()->Subscribe(&std::get<index>(m_faces), nullptr, immediate); });
    }
    ~EveryListSubscription() {
        ForEachEntityList([&](auto index) { m_center.List<index>()->UnsubscribeAll(&std::get<index>(m_faces)); });
    }

private:
    AllFaces::type m_faces;
    const Center& m_center;
};

class DataChangedCounter : public vlt::dao::IDaoDataChangedEvents {
public:
    std::function<void()> onBegin;
    std::atomic<long> begins{0};
    std::atomic<long> changes{0};

    void OnDataChangeBegin() override {
        ++begins;
        if (onBegin) onBegin();
    }
    void OnDataChanged() override { ++changes; }
};

// Posts a change of a new entity on entity list index (0 to 19).
boost::weak_ptr<void> PostOn(const Center& center, std::size_t index, int number) {
    static const char connection = 'c';
    boost::weak_ptr<void> posted;
    ForEachEntityList([&](auto list) {
        if (list != index) return;
        const auto entity = MakeEntity<EntityAt<list>>(number);
        posted = entity;
        center.List<list>()->NotifyChanged(&connection, entity);
    });
    return posted;
}

TEST(NotificationCenterThreads, DeferralBegunWhileAnotherThreadEndsOneIsKeptApart) {
    const auto center = boost::make_shared<Center>();
    CountingSink ordinary;
    EveryListSubscription subscription(*center, ordinary, false);
    DataChangedCounter data;
    center->List<Center::kDaoDataChanged>()->Subscribe(&data, nullptr, false);

    // The ending thread waits, inside its end and before it has ended any list, until the
    // other thread has begun a deferral and posted on a list before and after it.
    Gate endStarted, otherPosted;
    data.onBegin = [&] {
        endStarted.Open();
        otherPosted.Pass();
    };
    center->BeginDeferring();
    PostOn(*center, Center::kWebAccounts, 1);
    PostOn(*center, Center::kSecureMemos, 2);
    std::thread ending([&] { center->EndDeferring(true); });

    endStarted.Pass();
    std::vector<boost::weak_ptr<void>> later;
    center->BeginDeferring();
    later.push_back(PostOn(*center, Center::kWebAccounts, 3));
    later.push_back(PostOn(*center, Center::kBankCardGroups, 4));
    otherPosted.Open();
    ending.join();
    data.onBegin = nullptr;

    EXPECT_EQ(ordinary.Numbers(), (std::vector<int>{1, 2})) << "the running end delivers only its own changes";
    EXPECT_EQ(data.changes.load(), 1);
    for (const auto& entity : later) EXPECT_FALSE(entity.expired());

    // The later deferral still holds every list, and its end decides about its changes.
    later.push_back(PostOn(*center, Center::kLogins, 5));
    EXPECT_EQ(ordinary.calls.load(), 2);
    center->EndDeferring(false);
    EXPECT_EQ(ordinary.calls.load(), 2);
    for (const auto& entity : later) EXPECT_TRUE(entity.expired());
    PostOn(*center, Center::kLogins, 6);
    EXPECT_EQ(ordinary.Numbers(), (std::vector<int>{1, 2, 6}));
    center->List<Center::kDaoDataChanged>()->UnsubscribeAll(&data);
}

TEST(NotificationCenterThreads, ConcurrentPostsSubscriptionsAndDeferralsLoseNoEvent) {
    const auto center = boost::make_shared<Center>();
    CountingSink ordinary, immediate, churn;
    DataChangedCounter data, churnData;
    {
        EveryListSubscription ordinarySubscription(*center, ordinary, false);
        EveryListSubscription immediateSubscription(*center, immediate, true);
        center->List<Center::kDaoDataChanged>()->Subscribe(&data, nullptr, false);

        constexpr int kPosters = 4;
        constexpr int kPostsEach = 3000;
        constexpr int kDeferrals = 400;
        std::atomic<bool> postersDone{false};
        std::vector<std::thread> threads;
        for (int poster = 0; poster < kPosters; ++poster) {
            threads.emplace_back([&, poster] {
                for (int i = 0; i < kPostsEach; ++i) {
                    PostOn(*center, static_cast<std::size_t>((poster * 7 + i) % Center::kEntityListCount), i);
                }
            });
        }
        // Transactions begin and commit all the while (on two threads, like two
        // data-access objects of one center).
        for (int ender = 0; ender < 2; ++ender) {
            threads.emplace_back([&] {
                for (int i = 0; i < kDeferrals; ++i) {
                    center->BeginDeferring();
                    std::this_thread::yield();
                    center->EndDeferring(true);
                }
            });
        }
        // Sinks come and go on every list.
        threads.emplace_back([&] {
            while (!postersDone) {
                EveryListSubscription ordinaryChurn(*center, churn, false);
                EveryListSubscription immediateChurn(*center, churn, true);
                center->List<Center::kDaoDataChanged>()->Subscribe(&churnData, nullptr, false);
                std::this_thread::yield();
                center->List<Center::kDaoDataChanged>()->Unsubscribe(&churnData, nullptr, false);
            }
        });
        for (int i = 0; i < kPosters; ++i) threads[i].join();
        postersDone = true;
        for (std::size_t i = kPosters; i < threads.size(); ++i) threads[i].join();

        const long posts = static_cast<long>(kPosters) * kPostsEach;
        EXPECT_EQ(immediate.calls.load(), posts);
        EXPECT_EQ(ordinary.calls.load(), posts) << "every change is delivered once: at once or by a commit";
        EXPECT_EQ(data.begins.load(), 2 * kDeferrals);
        EXPECT_LE(data.changes.load(), data.begins.load());
        center->List<Center::kDaoDataChanged>()->UnsubscribeAll(&data);
    }

    // Nothing is left deferring.
    const long before = ordinary.calls;
    EveryListSubscription late(*center, ordinary, false);
    PostOn(*center, Center::kAccountIcons, 1);
    EXPECT_EQ(ordinary.calls.load(), before + 1);
}

}  // namespace
