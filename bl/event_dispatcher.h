// The event dispatcher shared by the vault's six event families (vault_events.h).
//
// EventDispatcherExImpl<S> keeps the sinks of one family: subscribe, unsubscribe and the
// delivery of one event method to every sink, in subscription order, under one recursive
// mutex. EventDispatcherEx<S> is the framework object over it with two faces, the
// subscription interface S (primary, also id 0) and its event interface; a concrete
// dispatcher derives from it and forwards each event method to Broadcast
// (event_dispatchers.h).
//
// Delivery is synchronous on the publisher's thread and holds the mutex from the first sink
// to the last, so deliveries never overlap each other or a change of the list made on
// another thread. The mutex is recursive: a sink may subscribe, unsubscribe or fire another
// event of the same dispatcher on the delivering thread. Such a change never disturbs a walk
// in progress: a walk delivers to the sinks listed when it began that are still listed when
// it reaches them; sinks added during the walk get the next event.
#pragma once

#include <cstdint>
#include <utility>

#include "oxa/iservice_locator.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/vector.h"
#include "oxa/system/sync/lock_traits.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace vlt::bl::helpers {

template <class Subscription>
class EventDispatcherExImpl {
public:
    using Event = typename Subscription::event_type;

    explicit EventDispatcherExImpl(oxa::IAllocator* allocator) : m_sinks(allocator) {}
    EventDispatcherExImpl(const EventDispatcherExImpl&) = delete;
    EventDispatcherExImpl& operator=(const EventDispatcherExImpl&) = delete;

    // Appends sink with one reference unless it is listed already; 0. A null sink is
    // refused with 0x80000046 and the list stays as it was.
    oxa::result_t Subscribe(Event* sink) noexcept {
        if (!sink) return oxa::eInvalidArgument;
        try {
            oxa::sync::ScopedLock lock(m_mutex.native());
            if (Find(sink) == kNotFound) m_sinks.push_back(oxa::objptr_t<Event>(sink));
            return oxa::sOk;
        } catch (...) {
            return oxa::ResultFromCurrentException();
        }
    }

    // Removes sink and releases the list's reference on it; 0 also when it is not listed.
    oxa::result_t Unsubscribe(Event* sink) noexcept {
        // Released after the mutex: the sink's destruction may call back into the dispatcher.
        oxa::objptr_t<Event> dropped;
        if (!sink) return oxa::sOk;
        try {
            oxa::sync::ScopedLock lock(m_mutex.native());
            const std::uint32_t at = Find(sink);
            if (at == kNotFound) return oxa::sOk;
            dropped = std::move(m_sinks[at]);
            if (m_deliveries == 0) {
                m_sinks.erase(m_sinks.begin() + at);
            } else {
                // A walk is running on this thread: the emptied entry keeps the positions
                // of the others until the outermost walk ends.
                m_hasEmptyEntries = true;
            }
            return oxa::sOk;
        } catch (...) {
            return oxa::ResultFromCurrentException();
        }
    }

    // Calls method with args on every sink in subscription order and returns 0. The result
    // of each call is ignored. An exception that a sink throws leaves here (with the mutex
    // released), and the sinks after it do not get this event.
    template <class... Params, class... Args>
    oxa::result_t Broadcast(oxa::result_t (Event::*method)(Params...), const Args&... args) {
        oxa::sync::ScopedLock lock(m_mutex.native());
        DeliveryScope delivery(*this);
        const std::uint32_t end = m_sinks.size();
        for (std::uint32_t i = 0; i < end; ++i) {
            // The walk's own reference keeps a sink alive that unsubscribes during its call.
            const oxa::objptr_t<Event> sink = m_sinks[i];
            if (sink) (void)(sink.get()->*method)(args...);
        }
        return oxa::sOk;
    }

private:
    static constexpr std::uint32_t kNotFound = 0xffffffffu;

    // Marks a walk for its duration; the outermost one drops the entries emptied meanwhile.
    class DeliveryScope {
    public:
        explicit DeliveryScope(EventDispatcherExImpl& owner) noexcept : m_owner(owner) { ++m_owner.m_deliveries; }
        ~DeliveryScope() {
            if (--m_owner.m_deliveries == 0 && m_owner.m_hasEmptyEntries) m_owner.DropEmptyEntries();
        }
        DeliveryScope(const DeliveryScope&) = delete;
        DeliveryScope& operator=(const DeliveryScope&) = delete;

    private:
        EventDispatcherExImpl& m_owner;
    };

    // The position of sink by pointer identity (no query), or kNotFound.
    std::uint32_t Find(const Event* sink) const noexcept {
        for (std::uint32_t i = 0; i < m_sinks.size(); ++i) {
            if (m_sinks[i].get() == sink) return i;
        }
        return kNotFound;
    }

    void DropEmptyEntries() noexcept {
        // Erasing only moves the remaining references; nothing is released here.
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < m_sinks.size(); ++i) {
            if (m_sinks[i]) {
                if (kept != i) m_sinks[kept] = std::move(m_sinks[i]);
                ++kept;
            }
        }
        m_sinks.erase(m_sinks.begin() + kept, m_sinks.end());
        m_hasEmptyEntries = false;
    }

    oxa::sync::RecursiveMutex m_mutex;
    oxa::types::vector_t<oxa::objptr_t<Event>> m_sinks;
    // Walks running on the thread that holds the mutex (a sink may fire another event).
    std::uint32_t m_deliveries = 0;
    bool m_hasEmptyEntries = false;
};

template <class Subscription>
class EventDispatcherEx : public Subscription,
                          public Subscription::event_type,
                          public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
public:
    using Event = typename Subscription::event_type;
    using interfaces = oxa::interface_list<Subscription, Event>;
    using creation_policy = oxa::LocatorObjectFactory;

    // Takes the allocator and the tracer of the locator (GetInterfaceException when either
    // is missing) and keeps the locator.
    explicit EventDispatcherEx(oxa::IServiceLocator* locator) : ObjectRootEx(locator), m_sinks(GetAllocator()) {}

    oxa::result_t Subscribe(Event* sink) override { return m_sinks.Subscribe(sink); }
    oxa::result_t Unsubscribe(Event* sink) override { return m_sinks.Unsubscribe(sink); }

protected:
    template <class... Params, class... Args>
    oxa::result_t Broadcast(oxa::result_t (Event::*method)(Params...), const Args&... args) {
        return m_sinks.Broadcast(method, args...);
    }

private:
    EventDispatcherExImpl<Subscription> m_sinks;
};

}  // namespace vlt::bl::helpers
