// vlt::ProcessMonitor: the running applications of the user that runs the monitor, and an
// event to every subscribed sink each time one of them is launched or ends.
//
// Launches and ends are found by a ProcessWatcher that lists the user's processes at a
// fixed interval on a thread of its own; the events are raised on that thread. The first
// list is taken when the monitor is made, so only processes started later count as
// launched. The subscriber list is copied on write: an event runs over the list as it was
// when the event started, without holding the list mutex, so sinks may subscribe and
// unsubscribe from inside a callback.
//
// The watcher thread is stopped first thing in the destructor and is waited for, unless the
// last reference is dropped by a sink on that very thread; it raises no event after that.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "oxa/rtl/object.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "process_monitor/src/process_monitor_interfaces.h"
#include "process_monitor/src/process_watcher.h"
#include "process_monitor/src/running_applications.h"

namespace vlt {

// Where and how often the monitor looks; the defaults are those of the module's monitor.
struct ProcessMonitorSettings {
  std::string procRoot = procwatch::kProcRoot;
  std::chrono::milliseconds interval{250};
};

class ProcessMonitor : public app_ctrl::IProcessMonitor,
                       public app_ctrl::IProcessMonitorEventsSubscription,
                       public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<app_ctrl::IProcessMonitor, app_ctrl::IProcessMonitorEventsSubscription>;
  using creation_policy = oxa::LocatorObjectFactory;

  using Settings = ProcessMonitorSettings;

  explicit ProcessMonitor(oxa::IServiceLocator* locator, Settings settings = Settings());
  ~ProcessMonitor();

  // Takes the first list of processes and starts watching; 0x80000041 when it cannot.
  oxa::result_t FinishConstruction() noexcept;

  oxa::result_t EnumProcesses(app_ctrl::IEnumProcesses** enumerator) override;
  oxa::result_t MonitorReserved2() override { return oxa::eNotImplemented; }
  oxa::result_t MonitorReserved3() override { return oxa::eNotImplemented; }

  oxa::result_t Subscribe(app_ctrl::IProcessMonitorEvents* sink) override;
  oxa::result_t Unsubscribe(app_ctrl::IProcessMonitorEvents* sink) override;

  // Raises OnAppLaunched or OnAppTerminated for application on every sink subscribed now,
  // in order of subscription; their answers are ignored. A null application is traced
  // and raises nothing. Called by the watcher; nothing of the monitor is touched once the
  // last sink has been called, so a sink may drop the last reference to the monitor.
  void Notify(procwatch::ProcessWatcher::Change change, const procwatch::RunningApplicationPtr& application) noexcept;

 private:
  using SinkList = std::vector<oxa::objptr_t<app_ctrl::IProcessMonitorEvents>>;

  std::vector<procwatch::RunningApplicationPtr> ListApplications() const;
  // The list to change: the current one when no event holds it, else a copy put in its
  // place. Called with the mutex held.
  SinkList& WritableSinks();

  std::shared_ptr<SinkList> m_sinks;
  oxa::sync::RecursiveMutex m_sinksMutex;
  const Settings m_settings;
  const uid_t m_uid;
  std::unique_ptr<procwatch::ProcessWatcher> m_watcher;
};

}  // namespace vlt
