// Timers of the vault library that fire once at a given time, on the framework scheduler.
//
// ScheduleReceiverImpl is the receiver that the scheduler calls; it forwards the call to a
// callback. OneShotScheduler attaches one receiver under a random id (new in every run) to
// the scheduler of the locator and keeps at most one schedule, schedule 1: an exact-time
// schedule that fires once and is then deleted by the scheduler. OneShotPersistentScheduler
// also keeps the due time as text in the vault's settings under its owner's key, so that a
// timer set in one run survives a restart: at start-up RestoreTimer arms it again, or runs
// the callback at once when the due time has passed.
//
// Due times are oxa::LocalDateTime values; no time zone conversion takes place. The stored
// text is the due time in whole seconds as YYYYMMDDTHHMMSS (boost.date_time's ISO basic
// form); the empty text means that no timer is set. Texts are read through a signed 32-bit
// count of seconds since 1970, so only instants from 1901-12-13 20:45:52 to 2038-01-19
// 03:14:07 keep their value.
#pragma once

#include <cstdint>
#include <memory>

#include <boost/function.hpp>

#include "bl/key_value_storage_manager.h"
#include "oxa/iallocator.h"
#include "oxa/istruct_meta_info_registry.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/object.h"
#include "oxa/scheduler/ischedule_receiver.h"
#include "oxa/scheduler/ischeduler.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace vlt::bl::helpers {

// The receiver of the one-shot timer's schedule. Made on the heap (reference count 1);
// takes the allocator, the tracer and the locator at construction.
class ScheduleReceiverImpl : public oxa::scheduler::IScheduleReceiver,
                             public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
public:
    using interfaces = oxa::interface_list<oxa::scheduler::IScheduleReceiver>;

    explicit ScheduleReceiverImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}

    // Takes the callback over. Require contracts: no callback yet ("m_delegate.empty()"),
    // and receiverDelegate not empty ("receiverDelegate.empty()").
    void SetDelegate(boost::function<void()> receiverDelegate);

    // Calls the callback (require contract: it is set) and answers 0, whatever the
    // schedule; an exception of the callback goes on to the scheduler.
    oxa::result_t ProcessSchedule(std::uint32_t scheduleId) override;

private:
    boost::function<void()> m_delegate;
};

class OneShotScheduler {
public:
    // The id of the timer's one schedule.
    static constexpr std::uint32_t kScheduleId = 1;

    // Takes the descriptor registry, the allocator and the scheduler of the locator, makes
    // the receiver with the callback, constructs the scheduler for synchronous processing,
    // starts it and attaches the receiver under a new random id. Every failing call throws
    // oxa::CheckResultFailedException with its code.
    OneShotScheduler(oxa::IServiceLocator* locator, const boost::function<void()>& callback);
    // Stops the scheduler, removes the schedule and detaches the receiver; failures there
    // (a scheduler already shut down) are ignored.
    ~OneShotScheduler();
    OneShotScheduler(const OneShotScheduler&) = delete;
    OneShotScheduler& operator=(const OneShotScheduler&) = delete;

    // Sets (adds or replaces) the schedule to fire once at dueTime.
    void SetTimer(oxa::LocalDateTime dueTime);
    // Asks the scheduler to remove the schedule; its result (0 also without a schedule).
    oxa::result_t ClearTimer();
    // Removes the schedule, then detaches the receiver; a failure throws
    // oxa::CheckResultFailedException.
    void DetachReceiverFromScheduler();

private:
    oxa::objptr_t<oxa::Object<ScheduleReceiverImpl, oxa::SimpleObjectFactory>> m_receiver;
    oxa::objptr_t<oxa::scheduler::IScheduler> m_scheduler;
    oxa::objptr_t<oxa::IStructMetaInfoRegistry> m_metaInfoRegistry;
    oxa::objptr_t<oxa::IAllocator> m_allocator;
    oxa::guid_t m_receiverId;
};

class OneShotPersistentScheduler {
public:
    // Nothing is read from the settings here.
    OneShotPersistentScheduler(oxa::IServiceLocator* locator, const boost::function<void()>& callback,
                               const oxa::string8_t& key);
    // The stored text stays as it is.
    ~OneShotPersistentScheduler();
    OneShotPersistentScheduler(const OneShotPersistentScheduler&) = delete;
    OneShotPersistentScheduler& operator=(const OneShotPersistentScheduler&) = delete;

    // Once, at start-up: nothing for no stored text (or a failing read); SetTimer for a
    // stored due time still ahead; otherwise (a due time reached, or a text that is no due
    // time) the callback, at once on this thread with the lock held, the text unchanged.
    void RestoreTimer();
    // Stores the due time (invariant contract "persistResult": the write succeeded; else
    // the schedule is not touched), then arms the timer.
    void SetTimer(oxa::LocalDateTime dueTime);
    // Stores the empty text (the same contract), then removes the schedule.
    void ClearTimer();

private:
    // One lock for RestoreTimer, SetTimer and ClearTimer; recursive, so the callback that
    // RestoreTimer runs may set or clear the timer.
    oxa::sync::RecursiveMutex m_mutex;
    std::unique_ptr<OneShotScheduler> m_oneShotScheduler;
    std::unique_ptr<KeyValueStorageManager> m_keyValueStorageManager;
    oxa::string8_t m_key;
    boost::function<void()> m_delegate;
};

// The stored text of a due time: its whole seconds (truncated) as YYYYMMDDTHHMMSS.
oxa::string16_t DueTimeToText(oxa::LocalDateTime dueTime);
// The due time of a stored text; a text that is no such instant (no "T", a character that
// is not a digit, an impossible date, an instant before 1601) gives kUnreadableDueTime.
oxa::LocalDateTime DueTimeFromText(const oxa::string16_t& text);
// One tick before 1601-01-01 00:00:00: long past, so the timer's callback runs at once.
inline constexpr oxa::LocalDateTime kUnreadableDueTime = -116444736000000001;

}  // namespace vlt::bl::helpers
