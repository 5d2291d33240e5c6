#include "oxa/rtl/scoped_subscriber.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/counted.h"

namespace {

class ISink : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x20000031u);

protected:
    ~ISink() = default;
};

class ISinkSubscription : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x20000032u);
    using event_type = ISink;
    virtual oxa::result_t Subscribe(ISink* sink) = 0;
    virtual oxa::result_t Unsubscribe(ISink* sink) = 0;

protected:
    ~ISinkSubscription() = default;
};

// Logs the sinks it is given as "+" or "-" and answers the results the test sets.
class Subscription : public oxa::test::Counted<ISinkSubscription> {
public:
    oxa::result_t Subscribe(ISink* sink) override {
        calls.push_back({'+', sink});
        return subscribeResult;
    }
    oxa::result_t Unsubscribe(ISink* sink) override {
        calls.push_back({'-', sink});
        return unsubscribeResult;
    }

    struct Call {
        char kind;
        ISink* sink;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    oxa::result_t subscribeResult = oxa::sOk;
    oxa::result_t unsubscribeResult = oxa::sOk;
};

using Subscriber = oxa::ScopedSubscriber<ISinkSubscription>;
using Call = Subscription::Call;

TEST(ScopedSubscriberTest, EndingTheSubscriptionUnsubscribesTheSinkAndReleasesTheSubscription) {
    Subscription first, second;
    oxa::test::Counted<ISink> a, b;
    {
        Subscriber subscriber;
        EXPECT_EQ(subscriber.Unsubscribe(), oxa::sOk) << "nothing held";
        ASSERT_EQ(subscriber.Subscribe(oxa::objptr_t<ISinkSubscription>(&first), &a), oxa::sOk);
        EXPECT_TRUE(subscriber.IsSubscribed());
        EXPECT_EQ(first.refs, 1);
        EXPECT_EQ(a.refs, 0) << "the sink is not counted";

        // A second subscription ends the first.
        ASSERT_EQ(subscriber.Subscribe(oxa::objptr_t<ISinkSubscription>(&second), &b), oxa::sOk);
        EXPECT_EQ(first.calls, (std::vector<Call>{{'+', &a}, {'-', &a}}));
        EXPECT_EQ(first.refs, 0);

        second.unsubscribeResult = oxa::eNotFound;
        EXPECT_EQ(subscriber.Unsubscribe(), oxa::eNotFound) << "the refusal is reported";
        EXPECT_FALSE(subscriber.IsSubscribed()) << "and the subscription is gone all the same";
        EXPECT_EQ(second.refs, 0);
        EXPECT_EQ(subscriber.Unsubscribe(), oxa::sOk);
        EXPECT_EQ(second.calls, (std::vector<Call>{{'+', &b}, {'-', &b}}));

        ASSERT_EQ(subscriber.Subscribe(oxa::objptr_t<ISinkSubscription>(&first), &b), oxa::sOk);
    }
    EXPECT_EQ(first.calls.back(), (Call{'-', &b})) << "destruction ends the subscription";
    EXPECT_EQ(first.refs, 0);
}

TEST(ScopedSubscriberTest, ARefusedSubscriptionIsNotKept) {
    Subscription subscription;
    subscription.subscribeResult = oxa::eOutOfMemory;
    oxa::test::Counted<ISink> sink;
    {
        Subscriber subscriber;
        EXPECT_EQ(subscriber.Subscribe(oxa::objptr_t<ISinkSubscription>(&subscription), &sink), oxa::eOutOfMemory);
        EXPECT_FALSE(subscriber.IsSubscribed());
        EXPECT_EQ(subscription.refs, 0);
        EXPECT_EQ(subscriber.Subscribe(nullptr, &sink), oxa::eInvalidArgument);
    }
    EXPECT_EQ(subscription.calls, (std::vector<Call>{{'+', &sink}})) << "nothing to unsubscribe";
}

}  // namespace
