#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <list>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/dao_events.h"
#include "dao/ievents.h"

namespace vlt::dao {

// Where an event comes from: the address of the database connection (vlt::dao::Database)
// a change was made on, or of the connection a data-access object's lock sinks subscribed
// through. Compared by identity only. A subscriber with a null source hears every source;
// a delivery with a null source reaches only those.
using EventSource = const void*;

// One subscriber list: a recursive mutex and the subscribers in subscription order. T is
// the sink interface.
template <typename T>
class BasicSubscription {
public:
    using Sink = T;
    // What a delivery does with each matching sink.
    using Callback = boost::function<void(T*)>;

    struct Subscriber {
        EventSource source;
        // Immediate subscribers hear entity changes at once, also inside a transaction;
        // the others (immediate false) hear only committed changes.
        bool immediate;
        // Not owned: a sink is unsubscribed before it is destroyed.
        T* events;
    };

    BasicSubscription() = default;
    BasicSubscription(const BasicSubscription&) = delete;
    BasicSubscription& operator=(const BasicSubscription&) = delete;

    // Appends (events, source, immediate). std::logic_error "Null pointer argument" for a
    // null sink, "Events already subscribed" when an entry equal in all three exists; the
    // list is then unchanged.
    void Subscribe(T* events, EventSource source, bool immediate) {
        if (events == nullptr) throw std::logic_error("Null pointer argument");
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (const Subscriber& subscriber : m_subscribers) {
            if (subscriber.events == events && subscriber.source == source && subscriber.immediate == immediate) {
                throw std::logic_error("Events already subscribed");
            }
        }
        m_subscribers.push_back(Subscriber{source, immediate, events});
    }

    // Removes every entry equal in all three; none is no error.
    void Unsubscribe(T* events, EventSource source, bool immediate) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_subscribers.remove_if([&](const Subscriber& subscriber) {
            return subscriber.events == events && subscriber.source == source && subscriber.immediate == immediate;
        });
    }

    // Removes every entry of this sink, whatever its source and flag; none is no error.
    void UnsubscribeAll(T* events) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_subscribers.remove_if([&](const Subscriber& subscriber) { return subscriber.events == events; });
    }

    // Calls call with the sink of every entry whose flag equals immediate and whose source
    // is null or equal to source, in subscription order, on the calling thread, with the
    // list's mutex held for the whole delivery (a caller may already hold it). The entries
    // are copied first: a sink may subscribe or unsubscribe on this list from inside its
    // call without changing whom this delivery reaches. A sink's exception ends the
    // delivery and propagates; an empty call throws boost::bad_function_call when it meets
    // a matching sink.
    void Notify(EventSource source, bool immediate, const Callback& call) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const std::vector<Subscriber> snapshot(m_subscribers.begin(), m_subscribers.end());
        for (const Subscriber& subscriber : snapshot) {
            if (subscriber.immediate == immediate && (subscriber.source == nullptr || subscriber.source == source)) {
                call(subscriber.events);
            }
        }
    }

protected:
    std::recursive_mutex m_mutex;

private:
    std::list<Subscriber> m_subscribers;
};

// The kind of an entity change; the value is the slot of the IEvents method that delivers it.
enum class EventKind : std::uint32_t {
    Added = 0,
    Changed = 1,
    Deleted = 2,
};

// A deferral of a notification center (a transaction or a re-key holding back the ordinary
// subscribers' events). The center numbers them 1, 2, 3, ... as they begin; 0 is none.
using DeferralId = std::uint64_t;

// The deferrals that one end of deferral covers: those with after < id <= upTo.
struct DeferralRange {
    DeferralId after;
    DeferralId upTo;

    bool Contains(DeferralId id) const { return id > after && id <= upTo; }
};

// The subscriber list of one entity kind X. Immediate subscribers hear each change at once;
// the others hear it at once while the list is idle, and while it defers (a transaction is
// open) only when the deferral ends with a commit.
template <typename X>
class EntrySubscription : public BasicSubscription<IEvents<X>> {
    using Base = BasicSubscription<IEvents<X>>;

public:
    // One change recorded while the list deferred.
    struct PendingEvent {
        EventKind kind;
        EventSource source;
        // Keeps the entity alive until the event is delivered or dropped.
        boost::shared_ptr<X> entity;
        // The deferral it was recorded under.
        DeferralId deferral;
    };

    // Post one change of entity, made on the connection source: immediate subscribers are
    // called at once; the others are called at once, or the change is recorded while the
    // list defers. Sinks run on the calling thread under the list's mutex, so a sink may
    // post again on this list. A sink's exception reaches the poster; when an immediate
    // subscriber threw, the change is neither recorded nor given to the others.
    void NotifyAdded(EventSource source, boost::shared_ptr<X> entity) { Post(EventKind::Added, source, std::move(entity)); }
    void NotifyChanged(EventSource source, boost::shared_ptr<X> entity) {
        Post(EventKind::Changed, source, std::move(entity));
    }
    void NotifyDeleted(EventSource source, boost::shared_ptr<X> entity) {
        Post(EventKind::Deleted, source, std::move(entity));
    }

    // Makes the list defer under the deferral id (ids only grow); a list already deferring
    // stays so and keeps its recorded changes. When an end covering id has already passed
    // this list, that deferral is over and the list stays as it is.
    void BeginDeferring(DeferralId id) {
        std::lock_guard<std::recursive_mutex> lock(this->m_mutex);
        if (id > m_endedUpTo) m_deferral = std::max(m_deferral, id);
    }

    // Ends the deferrals in range on this list: the list stops deferring unless a deferral
    // outside range holds it, and the changes recorded under range are delivered to the
    // ordinary subscribers in posting order (commit) or dropped, and released in any case,
    // last to first. Changes recorded under other deferrals stay recorded. The deferral is
    // lifted before the delivery, so a change that a sink posts meanwhile is delivered at
    // once. A sink's exception ends the delivery and propagates; the changes not yet
    // delivered are dropped with the others, so none is ever delivered twice or late.
    void EndDeferring(bool commit, DeferralRange range) {
        std::lock_guard<std::recursive_mutex> lock(this->m_mutex);
        if (range.Contains(m_deferral)) m_deferral = 0;
        m_endedUpTo = std::max(m_endedUpTo, range.upTo);

        const auto ending = std::stable_partition(m_pending.begin(), m_pending.end(), [&](const PendingEvent& event) {
            return !range.Contains(event.deferral);
        });
        std::vector<PendingEvent> events(std::make_move_iterator(ending), std::make_move_iterator(m_pending.end()));
        m_pending.erase(ending, m_pending.end());

        // Taken out of m_pending first: a sink that begins and ends a deferral of its own
        // meanwhile neither sees nor drops these.
        struct ReleaseLastToFirst {
            std::vector<PendingEvent>& events;
            ~ReleaseLastToFirst() {
                while (!events.empty()) events.pop_back();
            }
        } release{events};
        if (commit) DeliverPending(events);
    }

private:
    void Post(EventKind kind, EventSource source, boost::shared_ptr<X> entity) {
        std::lock_guard<std::recursive_mutex> lock(this->m_mutex);
        const typename Base::Callback call = BindEvent(kind, entity);
        this->Notify(source, true, call);
        if (m_deferral != 0) {
            m_pending.push_back(PendingEvent{kind, source, std::move(entity), m_deferral});
        } else {
            this->Notify(source, false, call);
        }
    }

    void DeliverPending(const std::vector<PendingEvent>& events) {
        for (const PendingEvent& event : events) this->Notify(event.source, false, BindEvent(event.kind, event.entity));
    }

    // The call of the kind's IEvents method with entity; each sink gets its own reference.
    static typename Base::Callback BindEvent(EventKind kind, const boost::shared_ptr<X>& entity) {
        if (kind == EventKind::Added) return [entity](IEvents<X>* sink) { sink->OnAdded(entity); };
        if (kind == EventKind::Changed) return [entity](IEvents<X>* sink) { sink->OnChanged(entity); };
        return [entity](IEvents<X>* sink) { sink->OnDeleted(entity); };
    }

    // The deferral that holds the list back; 0 while the list is idle.
    DeferralId m_deferral = 0;
    // The highest deferral that an end has finished on this list.
    DeferralId m_endedUpTo = 0;
    std::vector<PendingEvent> m_pending;
};

// The lists of the data-access objects: lock sinks (source: the connection they subscribed
// through), access events between the data-access objects of one center, and data-changed
// sinks. They have no deferral.
class DaoLockSubscription : public BasicSubscription<IDaoLockEvents> {};
class DaoAccessSubscription : public BasicSubscription<IDaoAccessEvents> {};
class DaoDataChangedSubscription : public BasicSubscription<IDaoDataChangedEvents> {};

}  // namespace vlt::dao
