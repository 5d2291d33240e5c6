#include "scheduler_impl.h"

#include <vector>

#include "../class_id_tables.h"
#include "oxa/ipersistent_storage.h"
#include "oxa/istorage_serializer.h"
#include "oxa/ithread_pool1_construct.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/object.h"
#include "sched_trace.h"
#include "schedule_text.h"
#include "scheduler_tasks.h"

namespace oxa::scheduler {
namespace {

constexpr const char* kSource = "oxa/source/system/source/scheduler/scheduler_impl";
constexpr const char* kException = "excp\tException in component method: ";
constexpr std::int64_t kSaveInterval = 60 * kTicksPerSecond;
constexpr std::int64_t kShortestWait = 1000000;  // 100 ms

std::int64_t Now() { return datetime::GetSystemTime(); }

void TraceIdsOf(detail::TraceStream& s, const FiredSchedule& f) {
  WriteGuid(s, f.receiverId);
  s << "." << f.scheduleId;
}

}  // namespace

result_t SchedulerTimerTask::Run(std::int32_t) {
  if (SchedTrace t(m_tracer.get(), ITracer::kDebug); t) t.s() << "Run";
  SchedulerImpl* impl = m_impl.load();
  if (!impl) {
    if (SchedTrace t(m_tracer.get(), ITracer::kError); t)
      t.s() << "Impossible: parent is not set in scheduler event processing task - so it's aborted.";
    return sOk;
  }
  impl->ProcessEventsByTimer();
  if (SchedTrace t(m_tracer.get(), ITracer::kDebug); t) t.s() << "Run" << " exit";
  return sOk;
}

result_t SchedulerCallbackTask::Run(std::int32_t) {
  if (!m_impl) {
    if (SchedTrace t(m_tracer.get(), ITracer::kError); t)
      t.s() << "Impossible: parent is not set in scheduler task - skip";
    return sOk;
  }
  try {
    m_impl->ProcessSchedule(m_fired);
  } catch (...) {
    ManageException(m_tracer.get(), ITracer::kError, kException);
  }
  return sOk;
}

SchedulerImpl::SchedulerImpl(IServiceLocator* locator, ITracer* tracer, IAllocator* allocator)
    : m_locator(locator),
      m_tracer(tracer),
      m_allocator(allocator),
      m_nextSaveTime(Now() + kSaveInterval),
      m_schedules(tracer, allocator),
      m_receivers(tracer) {
  if (SchedTrace t(tracer, ITracer::kDebug); t) t.s() << "SchedulerImpl";
}

SchedulerImpl::~SchedulerImpl() {
  if (m_timerTask) m_timerTask->Detach();
}

void SchedulerImpl::TraceFailedCheck(const char* message, int line, const char* expression, result_t result,
                                     const char* condition) {
  if (SchedTrace t(m_tracer.get(), ITracer::kError, ""); t) {
    if (message) t.s() << message;
    t.s() << kSource << ":" << line << "(" << expression << "),(" << condition << ") failed: result = 0x"
          << std::hex << static_cast<std::uint32_t>(result) << std::dec;
  }
}

result_t SchedulerImpl::Init() {
  try {
    objptr_t<IPersistentStorage> storage;
    result_t r = m_locator->GetInterface(iid_of<IPersistentStorage>, 0, storage.receive());
    if (Failed(r)) {
      TraceFailedCheck("Cannot get IPersistentStorage interface", __LINE__,
                       "GetInterface(GetServiceLocator(), storage.Ref())", r);
      return r;
    }
    objptr_t<IStorageSerializer> serialize;
    r = m_locator->GetInterface(iid_of<IStorageSerializer>, 0, serialize.receive());
    if (Failed(r)) {
      TraceFailedCheck("Cannot get IStorageSerializer interface", __LINE__,
                       "GetInterface(GetServiceLocator(), serialize.Ref())", r);
      return r;
    }
    Object<SchedulerTimerTask, SimpleObjectFactory>* task = nullptr;
    if (Failed(Object<SchedulerTimerTask, SimpleObjectFactory>::Create(nullptr, &task, this, m_tracer.get())) ||
        !task) {
      TraceFailedCheck("Cannot create SchedulerTimerTask instance", __LINE__,
                       "!!m_timerTask ? oxa::sOk : oxa::eOutOfMemory", eOutOfMemory);
      return eOutOfMemory;
    }
    m_timerTask = objptr_t<SchedulerTimerTask>::adopt(task);
    r = m_schedules.LoadFromStorage(storage.get(), serialize.get());
    if (Failed(r) && r != eNotFound) {
      TraceFailedCheck("Cannot load schedules from persistent storage", __LINE__,
                       "m_schedules.LoadFromStorage(storage, serialize)", r,
                       "((OXA_SUCCEEDED(_result)) || (eNotFound == _result ))");
      return r;
    }
    return sOk;
  } catch (...) {
    return ManageException(m_tracer.get(), ITracer::kError, kException);
  }
}

void SchedulerImpl::FinalRelease() {
  if (SchedTrace t(m_tracer.get(), ITracer::kDebug); t) t.s() << "FinalRelease";
  try {
    std::lock_guard<std::recursive_mutex> pump(m_pumpMutex);
    StopScheduling();
    SaveSchedules();
  } catch (...) {
    ManageException(m_tracer.get(), ITracer::kError, kException);
  }
  if (m_timerTask) m_timerTask->Detach();
  if (SchedTrace t(m_tracer.get(), ITracer::kDebug); t) t.s() << "FinalRelease" << " exit";
}

result_t SchedulerImpl::UpdateTimer(bool pumpWhenDue) {
  bool rearm = false;
  bool due = false;
  {
    std::lock_guard<std::recursive_mutex> state(m_stateMutex);
    const std::int64_t t = m_schedules.GetNearestFireTime();
    if (t != m_nearestFireTime) {
      m_nearestFireTime = t;
      if (m_started)
        rearm = true;
      else
        due = IsValidTime(t) && Now() >= t;
    } else {
      rearm = m_started && !m_armed;
    }
  }
  result_t result = sOk;
  if (pumpWhenDue && due) result = PumpScheduleEvents();
  SaveSchedulesIfDue();
  if (rearm) return SetTimer();
  return result;
}

result_t SchedulerImpl::SetTimer() {
  std::lock_guard<std::recursive_mutex> state(m_stateMutex);
  if (m_armed) {
    m_timer->Cancel(m_timerTask.get());
    m_armed = false;
  } else if (!m_timer) {
    const result_t r = m_locator->GetInterface(iid_of<ITimer>, 0, m_timer.receive());
    if (Failed(r)) {
      TraceFailedCheck("Cannot get ITimer interface", __LINE__, "GetInterface(GetServiceLocator(), m_timer.Ref())", r);
      return r;
    }
  }
  if (!IsValidTime(m_nearestFireTime)) {
    if (SchedTrace t(m_tracer.get(), ITracer::kInfo); t) t.s() << "No next fire time - timer is not set";
    return sOk;
  }
  const std::int64_t now = Now();
  std::int64_t wait = m_nearestFireTime - now;
  if (m_nearestFireTime <= now || wait < kShortestWait) wait = kShortestWait;
  std::uint32_t delay = static_cast<std::uint32_t>(wait / 10000);
  if ((static_cast<std::uint64_t>(wait) >> 32) > 9999) delay = 0xffffffffu;
  const result_t r = m_timer->Set(m_timerTask.get(), delay);
  if (Failed(r)) {
    TraceFailedCheck("Cannot set timer", __LINE__, "m_timer->Set(m_timerTask, static_cast<duration_t>(waitInMs))", r);
    return r;
  }
  m_armed = true;
  return sOk;
}

void SchedulerImpl::ProcessEventsByTimer() {
  if (SchedTrace t(m_tracer.get(), ITracer::kDebug); t) t.s() << "ProcessEventsByTimer";
  try {
    {
      std::lock_guard<std::recursive_mutex> state(m_stateMutex);
      if (m_timer) m_timer->Cancel(m_timerTask.get());
      m_armed = false;
    }
    PumpScheduleEvents();
    UpdateTimer(false);
  } catch (...) {
    ManageException(m_tracer.get(), ITracer::kError, kException);
  }
}

result_t SchedulerImpl::PumpScheduleEvents() {
  if (SchedTrace t(m_tracer.get(), ITracer::kInfo); t) t.s() << "PumpScheduleEvents" << " try to enter";
  std::unique_lock<std::recursive_mutex> pump(m_pumpMutex, std::try_to_lock);
  if (!pump.owns_lock()) return sOk;  // the running pump covers what is due
  if (SchedTrace t(m_tracer.get(), ITracer::kInfo); t) t.s() << "PumpScheduleEvents";
  bool async;
  {
    std::lock_guard<std::recursive_mutex> state(m_stateMutex);
    async = m_async;
  }
  const result_t r = async ? PumpAsync() : PumpSync();
  UpdateTimer(true);
  return r;
}

result_t SchedulerImpl::PumpSync() {
  std::vector<FiredSchedule> fired;
  const result_t r = m_schedules.GetFiredSchedules(Now(), fired);
  if (Failed(r)) {
    TraceFailedCheck(nullptr, __LINE__, "m_schedules.GetFiredSchedules(DateTime::Current(), schedules)", r);
    return r;
  }
  {
    std::lock_guard<std::recursive_mutex> state(m_stateMutex);
    m_nearestFireTime = m_schedules.GetNearestFireTime();
  }
  for (const FiredSchedule& f : fired) {
    const std::int64_t now = Now() + datetime::kEpochDifference;
    if (m_schedules.CheckEntryConditions(f.index, now) != sOk)
      m_schedules.ScheduleRefused(f.index, now, m_receivers);
    else
      DeliverSchedule(f);
  }
  return sOk;
}

result_t SchedulerImpl::PumpAsync() {
  std::vector<FiredSchedule> fired;
  result_t r = m_schedules.GetFiredSchedules(Now(), fired);
  if (Failed(r)) {
    TraceFailedCheck(nullptr, __LINE__, "m_schedules.GetFiredSchedules(DateTime::Current(), schedules)", r);
    return r;
  }
  objptr_t<IThreadPool> pool;
  {
    std::lock_guard<std::recursive_mutex> poolLock(m_poolMutex);
    if (!m_threadPool) r = CreateThreadPool();
    pool = m_threadPool;
  }
  if (Failed(r) || !pool) {
    TraceFailedCheck("sched\tPumpScheduleEventsAsync: CreateThreadPool() failed", __LINE__, "res", r);
    // The fired entries would otherwise stay out of firing until the next load.
    for (const FiredSchedule& f : fired) m_schedules.ScheduleFailed(f.index, m_receivers);
    return Failed(r) ? r : eUnexpected;
  }
  std::lock_guard<std::recursive_mutex> state(m_stateMutex);
  m_nearestFireTime = m_schedules.GetNearestFireTime();
  for (const FiredSchedule& f : fired)
    if (Failed(QueueCallbackTask(pool.get(), f))) m_schedules.ScheduleFailed(f.index, m_receivers);
  m_nearestFireTime = m_schedules.GetNearestFireTime();
  return sOk;
}

result_t SchedulerImpl::QueueCallbackTask(IThreadPool* pool, const FiredSchedule& fired) {
  Object<SchedulerCallbackTask, SimpleObjectFactory>* task = nullptr;
  if (Failed(Object<SchedulerCallbackTask, SimpleObjectFactory>::Create(nullptr, &task, this, m_tracer.get(), fired)) ||
      !task) {
    TraceFailedCheck("Cannot create SchedulerCallbackTask instance", __LINE__, "!!task ? oxa::sOk : oxa::eOutOfMemory",
                     eOutOfMemory);
    return eOutOfMemory;
  }
  const objptr_t<IRunnable> runnable = objptr_t<IRunnable>::adopt(task);
  const result_t r = pool->AddTask(runnable.get(), 0);
  if (Failed(r)) TraceFailedCheck("Cannot add task to the thread pool", __LINE__, "pool->AddTask(task)", r);
  return r;
}

result_t SchedulerImpl::CreateThreadPool() {
  objptr_t<IObjectFactory> factory;
  result_t r = services::GetCoreServicesObjectFactory(m_locator.get(), kClsidThreadPool1, factory.receive_typed());
  if (Failed(r)) {
    TraceFailedCheck("failed to get ThreadPool1 factory", __LINE__, "res", r);
    return r;
  }
  objptr_t<IThreadPool> pool;
  r = factory->CreateInstance(m_locator.get(), iid_of<IThreadPool>, pool.receive());
  if (Failed(r)) {
    TraceFailedCheck("failed to create ThreadPool1 instance", __LINE__, "res", r);
    return r;
  }
  objptr_t<IThreadPool1Construct> construct;
  r = pool->QueryInterface(iid_of<IThreadPool1Construct>, construct.receive());
  if (Failed(r)) {
    TraceFailedCheck("failed to query IThreadPool1Construct interface", __LINE__, "res", r);
    return r;
  }
  ThreadPoolParams params;
  params.MinimumThreads = 0;
  params.MaximumThreads = 64;
  params.DefaultThreadPriority = 0;
  params.AllowTerminating = false;
  params.TerminateTimeout = 0;
  params.YieldTimeout = 0;
  params.TasksQueueMaxLen = 0x1000000;
  params.MaxIdleTimeout = 0;
  r = construct->Init(&params);
  if (Failed(r)) {
    TraceFailedCheck("failed to initialize ThreadPool1 instance", __LINE__, "res", r);
    return r;
  }
  m_threadPool = pool;
  return sOk;
}

void SchedulerImpl::ProcessSchedule(const FiredSchedule& fired) {
  if (SchedTrace t(m_tracer.get(), ITracer::kDebug); t) {
    t.s() << "ProcessSchedule" << ": schedule ";
    TraceIdsOf(t.s(), fired);
  }
  DeliverSchedule(fired);
  UpdateTimer(false);
}

void SchedulerImpl::DeliverSchedule(const FiredSchedule& fired) {
  objptr_t<IScheduleReceiver> receiver;
  if (Failed(m_receivers.GetReceiver(fired.receiverId, receiver.receive_typed())) || !receiver) {
    m_schedules.ScheduleFailed(fired.index, m_receivers);
    return;
  }
  m_schedules.ScheduleDone(fired.index, Now());
  const result_t r = receiver->ProcessSchedule(fired.scheduleId);
  if (Failed(r)) {
    if (SchedTrace t(m_tracer.get(), ITracer::kInfo); t) {
      t.s() << "schedule ";
      TraceIdsOf(t.s(), fired);
      t.s() << " processing returns error 0x" << std::hex << static_cast<std::uint32_t>(r) << std::dec;
    }
  }
}

void SchedulerImpl::SaveSchedulesIfDue() {
  if (!m_schedules.IsModified()) return;
  {
    std::lock_guard<std::recursive_mutex> state(m_stateMutex);
    const std::int64_t now = Now();
    if (now < m_nextSaveTime) return;
    m_nextSaveTime = now + kSaveInterval;
  }
  SaveSchedules();
}

void SchedulerImpl::SaveSchedules() {
  objptr_t<IPersistentStorage> storage;
  result_t r = m_locator->GetInterface(iid_of<IPersistentStorage>, 0, storage.receive());
  if (Failed(r)) {
    TraceFailedCheck("Cannot get IPersistentStorage interface", __LINE__,
                     "GetInterface(GetServiceLocator(), storage.Ref())", r);
    return;
  }
  objptr_t<IStorageSerializer> serialize;
  r = m_locator->GetInterface(iid_of<IStorageSerializer>, 0, serialize.receive());
  if (Failed(r)) {
    TraceFailedCheck("Cannot get IStorageSerializer interface", __LINE__,
                     "GetInterface(GetServiceLocator(), serialize.Ref())", r);
    return;
  }
  r = m_schedules.SaveToStorage(storage.get(), serialize.get());
  if (Failed(r))
    TraceFailedCheck("Cannot save schedules to persistent storage", __LINE__,
                     "m_schedules.SaveToStorage(storage, serialize)", r);
}

result_t SchedulerImpl::StartScheduling() {
  if (SchedTrace t(m_tracer.get(), ITracer::kInfo); t) t.s() << "StartScheduling";
  {
    std::lock_guard<std::recursive_mutex> state(m_stateMutex);
    m_started = true;
  }
  return UpdateTimer(false);
}

result_t SchedulerImpl::StopScheduling() {
  if (SchedTrace t(m_tracer.get(), ITracer::kInfo); t) t.s() << "StopScheduling";
  objptr_t<ITimer> timer;
  {
    std::lock_guard<std::recursive_mutex> state(m_stateMutex);
    m_started = false;
    timer = m_timer;
  }
  if (timer) {
    // Outside the state mutex: a timer run in progress takes it before it ends.
    timer->CancelAndWait(m_timerTask.get());
    std::lock_guard<std::recursive_mutex> state(m_stateMutex);
    m_armed = false;
  }
  objptr_t<IThreadPool> pool;
  {
    std::lock_guard<std::recursive_mutex> poolLock(m_poolMutex);
    pool = m_threadPool;
  }
  if (!pool) {
    if (SchedTrace t(m_tracer.get(), ITracer::kInfo); t)
      t.s() << "StopScheduling" << ": thread pool is not initialized, returning";
    return sOk;
  }
  result_t r = pool->CancelAllTasks();
  if (Failed(r))
    if (SchedTrace t(m_tracer.get(), ITracer::kWarning); t)
      t.s() << "StopScheduling" << ": m_threadPool->CancelAllTasks() failed, res = " << std::hex
            << static_cast<std::uint32_t>(r) << std::dec;
  r = pool->WaitForAllTasks();
  if (Failed(r))
    if (SchedTrace t(m_tracer.get(), ITracer::kWarning); t)
      t.s() << "StopScheduling" << ": m_threadPool->WaitForAllTasks() failed, res = " << std::hex
            << static_cast<std::uint32_t>(r) << std::dec;
  return sOk;
}

result_t SchedulerImpl::Construct(const SchedulerSettings& settings) {
  if (SchedTrace t(m_tracer.get(), ITracer::kInfo); t)
    t.s() << "Construct" << ": async=" << settings.asyncConcurrentSchedulesProcessing;
  {
    std::lock_guard<std::recursive_mutex> state(m_stateMutex);
    m_async = settings.asyncConcurrentSchedulesProcessing;
  }
  return UpdateTimer(true);
}

result_t SchedulerImpl::SetSettings(const SchedulerSettings& settings) {
  if (SchedTrace t(m_tracer.get(), ITracer::kInfo); t)
    t.s() << "SetSettings" << ": async=" << settings.asyncConcurrentSchedulesProcessing;
  std::lock_guard<std::recursive_mutex> state(m_stateMutex);
  m_async = settings.asyncConcurrentSchedulesProcessing;
  return sOk;
}

result_t SchedulerImpl::GetSettings(SchedulerSettings* settings) {
  if (!settings) return eInvalidArgument;
  std::lock_guard<std::recursive_mutex> state(m_stateMutex);
  settings->asyncConcurrentSchedulesProcessing = m_async;
  return sOk;
}

result_t SchedulerImpl::AttachReceiver(const guid_t& receiverId, IScheduleReceiver* receiver) {
  if (!receiver) return eInvalidArgument;
  const result_t r = m_receivers.AttachReceiver(receiverId, receiver);
  if (Failed(r)) {
    TraceFailedCheck(nullptr, __LINE__, "m_receivers.AttachReceiver(receiverId, receiver)", r);
    return r;
  }
  m_schedules.ReEnableSchedules(receiverId);
  return UpdateTimer(true);
}

result_t SchedulerImpl::DetachReceiver(const guid_t& receiverId) {
  const result_t r = m_receivers.DetachReceiver(receiverId);
  if (Failed(r)) {
    TraceFailedCheck(nullptr, __LINE__, "m_receivers.DetachReceiver(receiverId)", r);
    return r;
  }
  const result_t u = UpdateTimer(true);
  return Failed(u) ? u : r;
}

result_t SchedulerImpl::GetReceivers(types::vector_t<guid_t>* receiverIds) {
  return m_receivers.GetReceivers(receiverIds);
}

result_t SchedulerImpl::GetReceiver(const guid_t& receiverId, IScheduleReceiver** receiver) {
  return m_receivers.GetReceiver(receiverId, receiver);
}

result_t SchedulerImpl::SetSchedule(const guid_t& receiverId, std::uint32_t scheduleId,
                                    const anydescrptr_t& schedule) {
  const result_t r = m_schedules.SetSchedule(receiverId, scheduleId, schedule);
  if (Failed(r)) {
    TraceFailedCheck(nullptr, __LINE__, "m_schedules.SetSchedule(receiverId, scheduleId, schedule)", r);
    return r;
  }
  return UpdateTimer(true);
}

result_t SchedulerImpl::RemoveSchedule(const guid_t& receiverId, std::uint32_t scheduleId) {
  const result_t r = m_schedules.RemoveSchedule(receiverId, scheduleId);
  if (Failed(r)) {
    TraceFailedCheck(nullptr, __LINE__, "m_schedules.RemoveSchedule(receiverId, scheduleId)", r);
    return r;
  }
  return UpdateTimer(true);
}

result_t SchedulerImpl::GetSchedule(const guid_t& receiverId, std::uint32_t scheduleId, anydescrptr_t* schedule) {
  return m_schedules.GetSchedule(receiverId, scheduleId, schedule);
}

result_t SchedulerImpl::GetSchedules(const guid_t& receiverId, types::vector_t<ScheduleDescriptor>* schedules) {
  return m_schedules.GetSchedules(receiverId, schedules);
}

}  // namespace oxa::scheduler
