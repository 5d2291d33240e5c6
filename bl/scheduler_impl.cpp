#include "bl/scheduler_impl.h"

#include <cstring>
#include <string>
#include <utility>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include "bl/check_result.h"
#include "code_contracts/boolean_contracts.h"
#include "code_contracts/exceptions/invariant_violation_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "code_contracts/pointer_contracts.h"
#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/text_conversion.h"
#include "oxa/scheduler/ischeduler_construct.h"
#include "oxa/scheduler/schedule_kinds.h"
#include "oxa/scheduler/scheduler_settings.h"
#include "oxa/system/sync/lock_traits.h"

namespace vlt::bl::helpers {

namespace {

using code_contracts::InvariantViolationException;
using code_contracts::RequireViolationException;

// A new random id (version 4, RFC 4122 variant), from a generator seeded for this id alone.
oxa::guid_t NewReceiverId() {
    boost::uuids::random_generator generator;
    const boost::uuids::uuid id = generator();
    oxa::guid_t result;
    std::memcpy(result.data, id.data, sizeof(result.data));
    return result;
}

const boost::posix_time::ptime& Epoch() {
    static const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    return epoch;
}

}  // namespace

void ScheduleReceiverImpl::SetDelegate(boost::function<void()> receiverDelegate) {
    CODE_CONTRACTS_IS_TRUE(m_delegate.empty(), RequireViolationException);
    CODE_CONTRACTS_IS_FALSE(receiverDelegate.empty(), RequireViolationException);
    m_delegate.swap(receiverDelegate);
}

oxa::result_t ScheduleReceiverImpl::ProcessSchedule(std::uint32_t) {
    CODE_CONTRACTS_IS_FALSE(m_delegate.empty(), RequireViolationException);
    m_delegate();
    return oxa::sOk;
}

OneShotScheduler::OneShotScheduler(oxa::IServiceLocator* locator, const boost::function<void()>& callback) {
    m_metaInfoRegistry = VLT_BL_QUERY_SERVICE(oxa::IStructMetaInfoRegistry, locator);
    m_allocator = VLT_BL_QUERY_SERVICE(oxa::IAllocator, locator);
    m_scheduler = VLT_BL_QUERY_SERVICE(oxa::scheduler::IScheduler, locator);

    using Receiver = oxa::Object<ScheduleReceiverImpl, oxa::SimpleObjectFactory>;
    VLT_BL_CHECK_RESULT(Receiver::Create(locator, m_receiver.receive_typed()));
    m_receiver->SetDelegate(callback);

    oxa::objptr_t<oxa::scheduler::ISchedulerConstruct> construct;
    VLT_BL_CHECK_RESULT(
        m_scheduler->QueryInterface(oxa::iid_of<oxa::scheduler::ISchedulerConstruct>, construct.receive()));
    oxa::scheduler::SchedulerSettings settings;
    settings.asyncConcurrentSchedulesProcessing = false;
    VLT_BL_CHECK_RESULT(construct->Construct(settings));
    VLT_BL_CHECK_RESULT(m_scheduler->StartScheduling());

    m_receiverId = NewReceiverId();
    VLT_BL_CHECK_RESULT(m_scheduler->AttachReceiver(m_receiverId, m_receiver.get()));
}

OneShotScheduler::~OneShotScheduler() {
    // A scheduler that was shut down before refuses both calls; the timer goes anyway.
    (void)m_scheduler->StopScheduling();
    try {
        DetachReceiverFromScheduler();
    } catch (...) {
    }
    m_allocator.reset();
    m_metaInfoRegistry.reset();
    m_scheduler.reset();
    m_receiver.reset();
}

void OneShotScheduler::SetTimer(oxa::LocalDateTime dueTime) {
    oxa::scheduler::ExactTimeSchedule schedule;
    schedule.flags = 8;  // deleted by the scheduler once it has run
    schedule.executionCount = 1;
    schedule.postponeTime = 0;
    schedule.conditions.from = 0;
    schedule.conditions.duration = 0;
    schedule.conditions.weekDays = 0x7f;
    schedule.conditions.monthDays = 0x7fffffff;
    schedule.conditions.scheduleFrom = 0;
    schedule.conditions.scheduleTo = 0;
    schedule.timeType = 0;
    schedule.exactTime = dueTime + oxa::datetime::kEpochDifference;

    // Without the descriptor the schedule cannot be handed over at all.
    const oxa::SerObjDescriptor* descriptor = nullptr;
    VLT_BL_CHECK_RESULT(m_metaInfoRegistry->GetMetaInfo(oxa::scheduler::ExactTimeSchedule::kSerId, &descriptor));
    // A copy in the locator's allocator; the scheduler keeps a copy of its own.
    const oxa::anydescrptr_t described(oxa::anydescrptr_t(&schedule, descriptor, nullptr), m_allocator.get());
    VLT_BL_CHECK_RESULT(m_scheduler->SetSchedule(m_receiverId, kScheduleId, described));
}

oxa::result_t OneShotScheduler::ClearTimer() { return m_scheduler->RemoveSchedule(m_receiverId, kScheduleId); }

void OneShotScheduler::DetachReceiverFromScheduler() {
    CODE_CONTRACTS_NOT_NULL(m_scheduler, RequireViolationException);
    VLT_BL_CHECK_RESULT(m_scheduler->RemoveSchedule(m_receiverId, kScheduleId));
    VLT_BL_CHECK_RESULT(m_scheduler->DetachReceiver(m_receiverId));
}

OneShotPersistentScheduler::OneShotPersistentScheduler(oxa::IServiceLocator* locator,
                                                       const boost::function<void()>& callback,
                                                       const oxa::string8_t& key)
    : m_oneShotScheduler(std::make_unique<OneShotScheduler>(locator, callback)),
      m_keyValueStorageManager(std::make_unique<KeyValueStorageManager>(locator)),
      m_key(key),
      m_delegate(callback) {}

OneShotPersistentScheduler::~OneShotPersistentScheduler() {
    m_delegate.clear();
    m_key.clear();
    m_keyValueStorageManager.reset();
    m_oneShotScheduler.reset();
}

void OneShotPersistentScheduler::RestoreTimer() {
    oxa::sync::ScopedLock lock(m_mutex.native());
    boost::optional<oxa::string16_t> text;
    if (!m_keyValueStorageManager->TryRead(m_key, text) || !text || text->empty()) return;
    const oxa::LocalDateTime dueTime = DueTimeFromText(*text);
    if (oxa::datetime::GetSystemTime() < dueTime) {
        SetTimer(dueTime);
    } else {
        m_delegate();
    }
}

void OneShotPersistentScheduler::SetTimer(oxa::LocalDateTime dueTime) {
    oxa::sync::ScopedLock lock(m_mutex.native());
    const bool persistResult = m_keyValueStorageManager->TryWrite(m_key, DueTimeToText(dueTime));
    CODE_CONTRACTS_IS_TRUE(persistResult, InvariantViolationException);
    m_oneShotScheduler->SetTimer(dueTime);
}

void OneShotPersistentScheduler::ClearTimer() {
    oxa::sync::ScopedLock lock(m_mutex.native());
    const bool persistResult = m_keyValueStorageManager->TryWrite(m_key, oxa::string16_t());
    CODE_CONTRACTS_IS_TRUE(persistResult, InvariantViolationException);
    (void)m_oneShotScheduler->ClearTimer();
}

oxa::string16_t DueTimeToText(oxa::LocalDateTime dueTime) {
    const auto seconds = static_cast<std::int32_t>(dueTime / oxa::datetime::kTicksPerSecond);
    const std::string text = boost::posix_time::to_iso_string(Epoch() + boost::posix_time::seconds(seconds));
    oxa::string16_t result;
    for (const char c : text) result.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return result;
}

oxa::LocalDateTime DueTimeFromText(const oxa::string16_t& text) {
    try {
        std::string narrow;
        if (oxa::text::ConvertEx<oxa::text::Utf16CharConverter, oxa::text::Utf8CharConverter>(text, narrow) < 0) {
            return kUnreadableDueTime;
        }
        const boost::posix_time::ptime instant = boost::posix_time::from_iso_string(narrow);
        static const boost::posix_time::ptime earliest(boost::gregorian::date(1601, 1, 1));
        if (instant.is_special() || instant < earliest) return kUnreadableDueTime;
        const auto seconds = static_cast<std::int32_t>((instant - Epoch()).total_seconds());
        return static_cast<oxa::LocalDateTime>(seconds) * oxa::datetime::kTicksPerSecond;
    } catch (...) {
        return kUnreadableDueTime;
    }
}

}  // namespace vlt::bl::helpers
