#include "process_monitor/src/process_monitor.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/trace_stream.h"
#include "oxa/system/sync/lock_traits.h"
#include "process_monitor/src/process.h"
#include "process_monitor/src/process_enumerator.h"

namespace vlt {
namespace {

// The line of a failed check on a value (what, of type kind) at the given source line.
void TraceCheckFailure(oxa::ITracer* tracer, const char* what, const char* kind, int line) noexcept {
  if (!tracer) return;
  constexpr std::uint32_t kSize = 256;
  char* buffer = nullptr;
  if (tracer->CreateMessage(oxa::ITracer::kError, &buffer, kSize) != oxa::sOk) return;
  oxa::detail::TraceStream s(tracer, buffer, kSize);
  s << __FILE__ << "(" << line << "): check failed (" << what << ") (" << kind << "): " << 0;
  s.Commit();
}

}  // namespace

ProcessMonitor::ProcessMonitor(oxa::IServiceLocator* locator, Settings settings)
    : ObjectRootEx(locator),
      m_sinks(std::make_shared<SinkList>()),
      m_settings(std::move(settings)),
      m_uid(::getuid()) {}

ProcessMonitor::~ProcessMonitor() {
  // No event may start once destruction has begun.
  if (m_watcher) m_watcher->Stop();
}

oxa::result_t ProcessMonitor::FinishConstruction() noexcept {
  try {
    m_watcher = std::make_unique<procwatch::ProcessWatcher>(
        [this] { return ListApplications(); }, m_settings.interval,
        [this](procwatch::ProcessWatcher::Change change, const procwatch::RunningApplicationPtr& app) {
          Notify(change, app);
        });
    m_watcher->Start();
    return oxa::sOk;
  } catch (...) {
    m_watcher.reset();
    return oxa::eOutOfMemory;
  }
}

std::vector<procwatch::RunningApplicationPtr> ProcessMonitor::ListApplications() const {
  return procwatch::ListRunningApplications(m_settings.procRoot, m_uid);
}

oxa::result_t ProcessMonitor::EnumProcesses(app_ctrl::IEnumProcesses** enumerator) {
  if (!enumerator) return oxa::eInvalidArgument;
  try {
    return ProcessEnumeraror::Create(GetServiceLocator(), ListApplications(), enumerator);
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, "EnumProcesses: ");
  }
}

ProcessMonitor::SinkList& ProcessMonitor::WritableSinks() {
  if (m_sinks.use_count() > 1) m_sinks = std::make_shared<SinkList>(*m_sinks);
  return *m_sinks;
}

oxa::result_t ProcessMonitor::Subscribe(app_ctrl::IProcessMonitorEvents* sink) {
  if (!sink) return oxa::eInvalidArgument;
  try {
    oxa::sync::ScopedLock lock(m_sinksMutex.native());
    WritableSinks().emplace_back(sink);
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, "Subscribe: ");
  }
}

oxa::result_t ProcessMonitor::Unsubscribe(app_ctrl::IProcessMonitorEvents* sink) {
  // Released after the mutex: the sink's destruction may call back into the monitor.
  oxa::objptr_t<app_ctrl::IProcessMonitorEvents> dropped;
  try {
    oxa::sync::ScopedLock lock(m_sinksMutex.native());
    const auto& current = *m_sinks;
    const auto found = std::find_if(current.begin(), current.end(), [&](const auto& s) { return s.get() == sink; });
    if (found == current.end()) return oxa::eNotFound;
    const auto at = found - current.begin();
    SinkList& sinks = WritableSinks();
    dropped = std::move(sinks[at]);
    sinks.erase(sinks.begin() + at);
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, "Unsubscribe: ");
  }
}

void ProcessMonitor::Notify(procwatch::ProcessWatcher::Change change,
                            const procwatch::RunningApplicationPtr& application) noexcept {
  if (!application) {
    TraceCheckFailure(GetTracer(), "app", "bool", __LINE__);
    return;
  }
  try {
    oxa::objptr_t<app_ctrl::IProcess> process;
    if (Process::Create(application, process.receive_typed()) < 0) return;
    std::shared_ptr<const SinkList> sinks;
    {
      oxa::sync::ScopedLock lock(m_sinksMutex.native());
      sinks = m_sinks;
    }
    const bool launched = change == procwatch::ProcessWatcher::Change::kLaunched;
    // From here on only locals: a sink may drop the last reference to the monitor.
    for (const auto& sink : *sinks) {
      if (launched)
        (void)sink->OnAppLaunched(process.get());
      else
        (void)sink->OnAppTerminated(process.get());
    }
  } catch (...) {
    // Only the copy of the list reference can throw, and it does not allocate.
  }
}

}  // namespace vlt
