// The process monitor: events for launched and ended processes (on its watcher thread),
// subscriptions, enumeration, and the module's exports.
#include "process_monitor/src/process_monitor.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "oxa/module_entry.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/text_conversion.h"
#include "support/counted.h"
#include "support/service_locator.h"
#include "support/temp_folder.h"

extern char** environ;

namespace vlt {
namespace {

using namespace std::chrono_literals;
using Change = procwatch::ProcessWatcher::Change;
using MonitorObject = oxa::Object<ProcessMonitor, oxa::LocatorObjectFactory>;

std::string PathOf(app_ctrl::IProcess* process) {
  oxa::objptr_t<app_ctrl::IModuleInfo> info;
  if (process->QueryInterface(oxa::iid_of<app_ctrl::IModuleInfo>, info.receive()) != oxa::sOk) return "?";
  oxa::string16_t path;
  info->GetPath(path);
  std::string utf8;
  oxa::text::ConvertEx<oxa::text::Utf16CharConverter, oxa::text::Utf8CharConverter>(path, utf8);
  return utf8;
}

struct Event {
  bool launched;
  std::int32_t pid;
  std::string path;
  bool operator==(const Event&) const = default;
};

// Records the events it gets; onEvent runs inside the callback.
class RecordingSink : public oxa::test::Counted<app_ctrl::IProcessMonitorEvents> {
 public:
  oxa::result_t EventsReserved1() override { return oxa::eNotImplemented; }
  oxa::result_t EventsReserved4() override { return oxa::eNotImplemented; }
  oxa::result_t OnAppLaunched(app_ctrl::IProcess* process) override { return Record(true, process); }
  oxa::result_t OnAppTerminated(app_ctrl::IProcess* process) override { return Record(false, process); }

  // Waits until an event equal to wanted arrived.
  bool WaitFor(const Event& wanted, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] {
      for (const auto& e : events)
        if (e == wanted) return true;
      return false;
    });
  }
  bool WaitForPid(bool launched, std::int32_t pid, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] {
      for (const auto& e : events)
        if (e.launched == launched && e.pid == pid) return true;
      return false;
    });
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }

  std::function<void(app_ctrl::IProcess*)> onEvent;
  // Keeps the process objects it was given (with a reference).
  bool keepProcesses = false;
  std::vector<oxa::objptr_t<app_ctrl::IProcess>> kept;

 private:
  oxa::result_t Record(bool launched, app_ctrl::IProcess* process) {
    std::int32_t pid = 0;
    process->GetProcessId(&pid);
    {
      std::lock_guard<std::mutex> lock(mutex);
      events.push_back({launched, pid, PathOf(process)});
      if (keepProcesses) kept.emplace_back(process);
    }
    changed.notify_all();
    if (onEvent) onEvent(process);
    return oxa::eFail;  // ignored by the monitor
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Event> events;
};

// A process file system of the test's own making.
class FakeProc {
 public:
  void Add(int pid, std::uint64_t startTime, const std::string& exe) {
    const std::string dir = root.File(std::to_string(pid));
    const std::string tmp = root.File("." + std::to_string(pid));
    ::mkdir(tmp.c_str(), 0700);
    std::string stat = std::to_string(pid) + " (p) S";
    for (int field = 4; field <= 21; ++field) stat += " 1";
    std::ofstream(tmp + "/stat") << stat << " " << startTime << " 0\n";
    std::ofstream(tmp + "/status") << "Uid:\t" << ::getuid() << "\t" << ::getuid() << "\n";
    std::ofstream(tmp + "/comm") << "p\n";
    EXPECT_EQ(::symlink(exe.c_str(), (tmp + "/exe").c_str()), 0);
    // Appears whole to the watcher.
    EXPECT_EQ(::rename(tmp.c_str(), dir.c_str()), 0);
  }
  void Remove(int pid) {
    const std::string dir = root.File(std::to_string(pid));
    const std::string gone = root.File(".gone" + std::to_string(pid) + "_" + std::to_string(removed++));
    EXPECT_EQ(::rename(dir.c_str(), gone.c_str()), 0);
  }

  oxa::test::TempFolder root;
  int removed = 0;
};

class ProcessMonitorTest : public ::testing::Test {
 protected:
  oxa::objptr_t<MonitorObject> Make(const std::string& procRoot, std::chrono::milliseconds interval = 20ms) {
    ProcessMonitorSettings settings;
    settings.procRoot = procRoot;
    settings.interval = interval;
    oxa::objptr_t<MonitorObject> monitor;
    EXPECT_EQ(oxa::CreateObject<MonitorObject>(&locator, monitor, settings), oxa::sOk);
    return monitor;
  }
  static app_ctrl::IProcessMonitorEventsSubscription* Subscription(const oxa::objptr_t<MonitorObject>& m) {
    return static_cast<app_ctrl::IProcessMonitorEventsSubscription*>(m.get());
  }
  static procwatch::RunningApplicationPtr App(pid_t pid, const std::string& path) {
    auto app = std::make_shared<procwatch::RunningApplication>();
    app->pid = pid;
    app->executablePath = path;
    return app;
  }

  oxa::test::ServiceLocator locator;
  FakeProc proc;
};

TEST_F(ProcessMonitorTest, ReportsLaunchAndEndOfAChild) {
  auto monitor = Make(procwatch::kProcRoot);
  RecordingSink sink;
  ASSERT_EQ(Subscription(monitor)->Subscribe(&sink), oxa::sOk);

  pid_t child = 0;
  char arg0[] = "sleep", arg1[] = "30";
  char* argv[] = {arg0, arg1, nullptr};
  ASSERT_EQ(::posix_spawn(&child, "/bin/sleep", nullptr, nullptr, argv, environ), 0);
  const bool launched = sink.WaitForPid(true, child);

  // Enumeration sees the child, with the path of what it runs, and the test itself.
  char* sleepPath = ::realpath("/bin/sleep", nullptr);
  ASSERT_TRUE(sleepPath);
  const std::string expectedPath = sleepPath;
  ::free(sleepPath);
  oxa::objptr_t<app_ctrl::IEnumProcesses> enumerator;
  ASSERT_EQ(monitor->EnumProcesses(enumerator.receive_typed()), oxa::sOk);
  bool foundChild = false, foundSelf = false;
  oxa::objptr_t<app_ctrl::IProcess> process;
  while (enumerator->Next(process.receive_typed()) == oxa::sOk) {
    std::int32_t pid = 0;
    process->GetProcessId(&pid);
    if (pid == child) foundChild = PathOf(process.get()) == expectedPath;
    if (pid == ::getpid()) foundSelf = true;
  }

  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(launched);
  EXPECT_TRUE(foundChild);
  EXPECT_TRUE(foundSelf);
  EXPECT_TRUE(sink.WaitForPid(false, child));

  EXPECT_EQ(Subscription(monitor)->Unsubscribe(&sink), oxa::sOk);
  // An event in progress on the watcher thread may still hold the sink; not after the end.
  monitor.reset();
  EXPECT_EQ(sink.refs.load(), 0);
}

TEST_F(ProcessMonitorTest, FollowsLaunchesEndsAndReusedIdentifiers) {
  proc.Add(10, 100, "/bin/already");
  auto monitor = Make(proc.root.path);
  RecordingSink sink;
  ASSERT_EQ(Subscription(monitor)->Subscribe(&sink), oxa::sOk);

  proc.Add(11, 200, "/bin/new");
  ASSERT_TRUE(sink.WaitFor({true, 11, "/bin/new"}));
  proc.Remove(10);
  ASSERT_TRUE(sink.WaitFor({false, 10, "/bin/already"}));
  // The same identifier, a later start: the old process ended and a new one runs.
  proc.Remove(11);
  proc.Add(11, 300, "/bin/other");
  ASSERT_TRUE(sink.WaitFor({true, 11, "/bin/other"}));
  ASSERT_TRUE(sink.WaitFor({false, 11, "/bin/new"}));
  monitor.reset();

  // Process 10 ran before the monitor began: it was never reported as launched.
  const std::vector<Event> expected = {
      {true, 11, "/bin/new"}, {false, 10, "/bin/already"}, {false, 11, "/bin/new"}, {true, 11, "/bin/other"}};
  EXPECT_EQ(sink.Events(), expected);
  EXPECT_EQ(sink.refs.load(), 0);  // the monitor's destruction released the sink
}

TEST_F(ProcessMonitorTest, DuplicateSubscriptions) {
  auto monitor = Make(proc.root.path);
  RecordingSink sink;
  auto* subscription = Subscription(monitor);
  EXPECT_EQ(subscription->Subscribe(nullptr), oxa::eInvalidArgument);
  ASSERT_EQ(subscription->Subscribe(&sink), oxa::sOk);
  ASSERT_EQ(subscription->Subscribe(&sink), oxa::sOk);
  EXPECT_EQ(sink.refs.load(), 2);

  monitor->Notify(Change::kLaunched, App(5, "/x"));
  EXPECT_EQ(sink.Events().size(), 2u);

  EXPECT_EQ(subscription->Unsubscribe(&sink), oxa::sOk);
  monitor->Notify(Change::kTerminated, App(5, "/x"));
  EXPECT_EQ(sink.Events().size(), 3u);
  EXPECT_EQ(subscription->Unsubscribe(&sink), oxa::sOk);
  EXPECT_EQ(subscription->Unsubscribe(&sink), oxa::eNotFound);
  EXPECT_EQ(subscription->Unsubscribe(nullptr), oxa::eNotFound);
  EXPECT_EQ(sink.refs.load(), 0);
}

TEST_F(ProcessMonitorTest, ChangesDuringAnEventCountFromTheNextEvent) {
  auto monitor = Make(proc.root.path);
  auto* subscription = Subscription(monitor);
  RecordingSink first, second, late;
  first.onEvent = [&](app_ctrl::IProcess*) {
    if (first.Events().size() == 1) {
      EXPECT_EQ(subscription->Unsubscribe(&first), oxa::sOk);
      EXPECT_EQ(subscription->Subscribe(&late), oxa::sOk);
    }
  };
  ASSERT_EQ(subscription->Subscribe(&first), oxa::sOk);
  ASSERT_EQ(subscription->Subscribe(&second), oxa::sOk);

  monitor->Notify(Change::kLaunched, App(1, "/a"));
  monitor->Notify(Change::kTerminated, App(1, "/a"));

  EXPECT_EQ(first.Events(), (std::vector<Event>{{true, 1, "/a"}}));
  EXPECT_EQ(second.Events(), (std::vector<Event>{{true, 1, "/a"}, {false, 1, "/a"}}));
  EXPECT_EQ(late.Events(), (std::vector<Event>{{false, 1, "/a"}}));
  EXPECT_EQ(first.refs.load(), 0);
  monitor.reset();  // releases the sinks still listed before they go
}

TEST_F(ProcessMonitorTest, EventWithoutApplicationIsTracedAndNotRaised) {
  auto monitor = Make(proc.root.path);
  RecordingSink sink;
  ASSERT_EQ(Subscription(monitor)->Subscribe(&sink), oxa::sOk);
  monitor->Notify(Change::kLaunched, nullptr);
  EXPECT_TRUE(sink.Events().empty());
  const auto lines = locator.tracer.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("(app) (bool)"), std::string::npos) << lines[0];
  EXPECT_EQ(locator.tracer.lineLevels[0], oxa::ITracer::kError);
  monitor.reset();
  EXPECT_EQ(sink.refs.load(), 0);
}

TEST_F(ProcessMonitorTest, ProcessObjectsOutliveTheMonitor) {
  const auto liveBefore = oxa::detail::ModuleObjectCount();
  RecordingSink sink;
  sink.keepProcesses = true;
  {
    auto monitor = Make(proc.root.path);
    const auto withMonitor = oxa::detail::ModuleObjectCount();
    monitor->Notify(Change::kLaunched, App(3, "/none"));  // no subscriber: nothing happens
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), withMonitor);
    ASSERT_EQ(Subscription(monitor)->Subscribe(&sink), oxa::sOk);
    monitor->Notify(Change::kTerminated, App(4, "/bin/ended"));
  }
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), liveBefore + 1);  // the kept process object
  ASSERT_EQ(sink.kept.size(), 1u);
  std::int32_t pid = 0;
  EXPECT_EQ(sink.kept[0]->GetProcessId(&pid), oxa::sOk);
  EXPECT_EQ(pid, 4);
  EXPECT_EQ(PathOf(sink.kept[0].get()), "/bin/ended");
  sink.kept.clear();
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), liveBefore);
  EXPECT_EQ(locator.allocator.live.load(), 0);
}

TEST_F(ProcessMonitorTest, InterfacesAnsweredAndNot) {
  auto monitor = Make(proc.root.path);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(monitor->QueryInterface(oxa::iid_of<app_ctrl::IProcessMonitorEvents>, &out), oxa::eNoInterface);
  EXPECT_EQ(out, nullptr);
  oxa::objptr_t<app_ctrl::IProcessMonitorEventsSubscription> subscription;
  EXPECT_EQ(monitor->QueryInterface(oxa::iid_of<app_ctrl::IProcessMonitorEventsSubscription>,
                                    subscription.receive()),
            oxa::sOk);
  EXPECT_EQ(monitor->EnumProcesses(nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(monitor->MonitorReserved2(), oxa::eNotImplemented);
  EXPECT_EQ(monitor->MonitorReserved3(), oxa::eNotImplemented);
}

// A sink that drops the last reference to the monitor from inside an event, on the
// watcher thread: the monitor goes, and no later event reaches anyone.
TEST_F(ProcessMonitorTest, LastReleaseFromInsideAnEvent) {
  const auto liveBefore = oxa::detail::ModuleObjectCount();
  auto monitor = Make(proc.root.path, 5ms);
  RecordingSink sink;
  ASSERT_EQ(Subscription(monitor)->Subscribe(&sink), oxa::sOk);
  std::mutex mutex;
  oxa::objptr_t<MonitorObject> held = std::move(monitor);
  sink.onEvent = [&](app_ctrl::IProcess*) {
    std::lock_guard<std::mutex> lock(mutex);
    held.reset();
  };
  proc.Add(20, 1, "/bin/a");
  proc.Add(21, 1, "/bin/b");
  ASSERT_TRUE(sink.WaitForPid(true, 20) || sink.WaitForPid(true, 21));
  for (int i = 0; i < 200 && sink.refs.load() != 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(sink.refs.load(), 0);
  proc.Add(22, 1, "/bin/c");
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(sink.Events().size(), 1u);  // 21 (or 20) came after the monitor had gone
  // The left watcher thread ends on its own; until then the module stays in use.
  for (int i = 0; i < 200 && oxa::detail::ModuleObjectCount() != liveBefore; ++i)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), liveBefore);
  EXPECT_EQ(locator.allocator.live.load(), 0);
}

TEST(ProcessMonitorModule, ServesTheMonitorByClassId) {
  void* module = ::dlopen(PROCWATCH_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(module) << ::dlerror();
  auto getFactory = reinterpret_cast<oxa::GetObjectFactoryFn>(::dlsym(module, oxa::kGetObjectFactoryName));
  auto canUnload = reinterpret_cast<oxa::CanUnloadModuleFn>(::dlsym(module, oxa::kCanUnloadModuleName));
  ASSERT_TRUE(getFactory && canUnload);
  oxa::test::ServiceLocator locator;
  {
    oxa::objptr_t<oxa::IObjectFactory> factory;
    oxa::IObjectFactory* none = reinterpret_cast<oxa::IObjectFactory*>(8);
    EXPECT_EQ(getFactory(&locator, 0x12345678u, &none), oxa::eNotImplemented);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(canUnload(), 0);

    ASSERT_EQ(getFactory(&locator, app_ctrl::kProcessMonitorClassId, factory.receive_typed()), oxa::sOk);
    EXPECT_EQ(canUnload(), 1);
    oxa::objptr_t<app_ctrl::IProcessMonitor> monitor;
    ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<app_ctrl::IProcessMonitor>, monitor.receive()),
              oxa::sOk);
    factory.reset();
    oxa::objptr_t<app_ctrl::IEnumProcesses> enumerator;
    ASSERT_EQ(monitor->EnumProcesses(enumerator.receive_typed()), oxa::sOk);
    bool foundSelf = false;
    oxa::objptr_t<app_ctrl::IProcess> process;
    while (enumerator->Next(process.receive_typed()) == oxa::sOk) {
      std::int32_t pid = 0;
      process->GetProcessId(&pid);
      foundSelf = foundSelf || pid == ::getpid();
    }
    EXPECT_TRUE(foundSelf);
  }
  EXPECT_EQ(canUnload(), 0);
  EXPECT_EQ(locator.refs.load(), 0);
  ::dlclose(module);
}

}  // namespace
}  // namespace vlt
