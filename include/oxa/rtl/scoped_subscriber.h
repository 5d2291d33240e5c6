// A listener's subscription to an event dispatcher: the subscription interface and the sink
// registered through it. Ending it (Unsubscribe, or destruction while both are held)
// unsubscribes the sink and releases the subscription.
//
//   oxa::ScopedSubscriber<IAccountStatusEventSubscription> m_subscriber;
//   m_subscriber.Subscribe(subscription, static_cast<IAccountStatusEvent*>(this));
//
// The subscriber takes no lock: its owner subscribes and unsubscribes from one thread at a
// time, typically while it is made and while it goes.
#pragma once

#include <utility>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"

namespace oxa {

template <class Subscription, class Sink = typename Subscription::event_type>
class ScopedSubscriber {
public:
    ScopedSubscriber() noexcept = default;
    ~ScopedSubscriber() { (void)Unsubscribe(); }
    ScopedSubscriber(const ScopedSubscriber&) = delete;
    ScopedSubscriber& operator=(const ScopedSubscriber&) = delete;

    // Ends an earlier subscription, then subscribes sink through subscription and keeps
    // both. A refusal drops the subscription and returns its code; a null subscription
    // gives 0x80000046.
    result_t Subscribe(objptr_t<Subscription> subscription, Sink* sink) {
        (void)Unsubscribe();
        if (!subscription) return eInvalidArgument;
        m_subscription = std::move(subscription);
        const result_t r = m_subscription->Subscribe(sink);
        if (r < 0) {
            m_subscription.reset();
            return r;
        }
        m_subscriber = sink;
        return r;
    }

    // Takes subscription and sink out; when both were held, unsubscribes the sink and
    // returns that call's result; releases the subscription. 0 when nothing was held.
    result_t Unsubscribe() noexcept {
        objptr_t<Subscription> subscription = std::move(m_subscription);
        Sink* const sink = std::exchange(m_subscriber, nullptr);
        if (!subscription || !sink) return sOk;
        return subscription->Unsubscribe(sink);
    }

    bool IsSubscribed() const noexcept { return m_subscription && m_subscriber; }

private:
    objptr_t<Subscription> m_subscription;
    Sink* m_subscriber = nullptr;
};

}  // namespace oxa
