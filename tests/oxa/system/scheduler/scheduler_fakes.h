// Fakes for the scheduler tests: a wall clock the test sets, a locator that offers what
// the test puts in it, a timer whose pending task the test runs, a recording tracer and
// a receiver that counts its calls.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "oxa/iallocator.h"
#include "oxa/irunnable.h"
#include "oxa/iservice_locator.h"
#include "oxa/itimer.h"
#include "oxa/itracer.h"
#include "oxa/rtl/clock.h"
#include "oxa/rtl/object.h"
#include "oxa/scheduler/ischedule_receiver.h"

namespace scheduler_test {

class FakeClock : public oxa::datetime::ClockProvider {
 public:
  // Wall time in 100-ns ticks since 1970.
  std::atomic<std::int64_t> now{0};
  bool ReadWallClock(std::timespec& t) noexcept override {
    const std::int64_t v = now.load();
    t.tv_sec = static_cast<std::time_t>(v / 10000000);
    t.tv_nsec = static_cast<long>((v % 10000000) * 100);
    return true;
  }
  bool ReadMonotonicClock(std::timespec& t) noexcept override {
    return oxa::datetime::SystemClockProvider().ReadMonotonicClock(t);
  }
};

class Allocator : public oxa::IAllocator, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IAllocator>;
  void* Allocate(std::uint32_t size) override { return std::malloc(size); }
  void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size); }
  void Free(void* p) override { std::free(p); }
};

class RecordingTracer : public oxa::ITracer, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::ITracer>;
  oxa::result_t CreateMessage(TraceLevel, char** buffer, std::uint32_t size) override {
    *buffer = static_cast<char*>(std::realloc(*buffer, size));
    return oxa::sOk;
  }
  oxa::result_t WriteMessage(char* buffer, std::int32_t length) override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lines.emplace_back(buffer, static_cast<std::size_t>(length));
    }
    std::free(buffer);
    return oxa::sOk;
  }
  int Count(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

// One pending task at a time, as the scheduler uses it; Fire runs it on the caller's
// thread.
class FakeTimer : public oxa::ITimer, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::ITimer>;
  oxa::result_t Set(oxa::IRunnable* task, std::uint32_t delayMs) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_task = oxa::objptr_t<oxa::IRunnable>(task);
    delays.push_back(delayMs);
    return oxa::sOk;
  }
  oxa::result_t SetPeriodic(oxa::IRunnable*, std::uint32_t) override { return oxa::eNotImplemented; }
  oxa::result_t SetPeriodicUntil(oxa::IRunnable*, std::uint32_t, std::uint32_t) override {
    return oxa::eNotImplemented;
  }
  oxa::result_t Cancel(oxa::IRunnable* task) override {
    oxa::objptr_t<oxa::IRunnable> dropped;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_task.get() != task) return oxa::sFalse;
    dropped = std::move(m_task);
    return oxa::sOk;
  }
  oxa::result_t CancelAndWait(oxa::IRunnable* task) override { return Cancel(task); }

  bool Pending() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<bool>(m_task);
  }
  // Runs the pending task as the timer would when its delay has passed.
  bool Fire() {
    oxa::objptr_t<oxa::IRunnable> task;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      task = m_task;
    }
    if (!task) return false;
    task->Run(0);
    return true;
  }
  std::vector<std::uint32_t> delays;

 private:
  std::mutex m_mutex;
  oxa::objptr_t<oxa::IRunnable> m_task;
};

// Offers the services put into it by interface id; the rest goes to the parent, if any.
class TestLocator : public oxa::IServiceLocator, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IServiceLocator>;
  void Put(oxa::iid_t iid, oxa::IObject* service) { m_services[iid] = oxa::objptr_t<oxa::IObject>(service); }
  void Remove(oxa::iid_t iid) { m_services.erase(iid); }
  // Services that keep the locator must go before it does.
  void Clear() {
    auto services = std::move(m_services);
    services.clear();
  }
  oxa::result_t GetInterface(oxa::iid_t iid, oxa::clsid_t, void** out) override {
    const auto it = m_services.find(iid);
    if (it == m_services.end() || !it->second) {
      *out = nullptr;
      return oxa::eNoInterface;
    }
    return it->second->QueryInterface(iid, out);
  }

 private:
  std::map<oxa::iid_t, oxa::objptr_t<oxa::IObject>> m_services;
};

class CountingReceiver : public oxa::scheduler::IScheduleReceiver, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::scheduler::IScheduleReceiver>;
  oxa::result_t ProcessSchedule(std::uint32_t scheduleId) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_calls[scheduleId];
    return result;
  }
  int Calls(std::uint32_t scheduleId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls[scheduleId];
  }
  oxa::result_t result = oxa::sOk;

 private:
  std::mutex m_mutex;
  std::map<std::uint32_t, int> m_calls;
};

}  // namespace scheduler_test
