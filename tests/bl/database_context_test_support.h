#pragma once

// Helpers of the database-context tests: sinks of the vault's events, two timer doubles, a
// service locator that serves them, and the context's faces over a vault file in a private
// folder.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bl/database_context_impl.h"
#include "bl/idao_accessor_provider.h"
#include "bl/idatabase_context.h"
#include "bl/idatabase_context_impl.h"
#include "bl/vault_events.h"
#include "bl_test_support.h"
#include "oxa/itimer.h"
#include "oxa/rtl/text_conversion.h"
#include "support/service_locator.h"

namespace bl_test {

// Records the events it hears, in order, with the thread each came on.
class EventRecord {
public:
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
        m_threads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }
    // Waits until count events were heard (at most a few seconds); whether they were.
    bool WaitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_events.size() >= count; });
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
        m_threads.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::vector<std::thread::id> m_threads;
};

class StateSink : public oxa::test::Counted<vlt::bl::ILocalDatabaseStateEvent>, public EventRecord {
public:
    oxa::result_t OnLocked() override {
        Add("locked");
        return 0;
    }
    oxa::result_t OnUnlocked() override {
        Add("unlocked");
        return 0;
    }
};

class LockSink : public oxa::test::Counted<vlt::bl::IDatabaseLockEvent>, public EventRecord {
public:
    oxa::result_t OnDatabaseLocked() override {
        Add("locked");
        return 0;
    }
    oxa::result_t OnDatabaseUnlocked() override {
        Add("unlocked");
        return 0;
    }
};

class DataChangedSink : public oxa::test::Counted<vlt::bl::IDataChangedEvents>, public EventRecord {
public:
    oxa::result_t OnDataChanged() override {
        Add("changed");
        return 0;
    }
};

// A timer double that offers one-shot tasks only.
class OneShotTimer : public oxa::test::Counted<oxa::ITimer> {
public:
    oxa::result_t SetPeriodic(oxa::IRunnable*, std::uint32_t) override { return oxa::eNotImplemented; }
    oxa::result_t SetPeriodicUntil(oxa::IRunnable*, std::uint32_t, std::uint32_t) override {
        return oxa::eNotImplemented;
    }
    oxa::result_t Cancel(oxa::IRunnable*) override { return oxa::eNotImplemented; }
    oxa::result_t CancelAndWait(oxa::IRunnable*) override { return oxa::eNotImplemented; }
};

// A timer that only queues its one-shot tasks (with a reference); RunAll runs them on the
// calling thread and lets them go.
class QueueTimer : public OneShotTimer {
public:
    oxa::result_t Set(oxa::IRunnable* task, std::uint32_t delayMs) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.emplace_back(task);
        delays.push_back(delayMs);
        return 0;
    }

    std::size_t Queued() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tasks.size();
    }
    void RunAll() {
        std::vector<oxa::objptr_t<oxa::IRunnable>> tasks;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            tasks.swap(m_tasks);
        }
        for (const auto& task : tasks) task->Run(0);
    }

    std::vector<std::uint32_t> delays;

private:
    std::mutex m_mutex;
    std::vector<oxa::objptr_t<oxa::IRunnable>> m_tasks;
};

// A timer that runs each one-shot task at once on a thread of its own; Join waits for them.
class ThreadTimer : public OneShotTimer {
public:
    ~ThreadTimer() override { Join(); }

    oxa::result_t Set(oxa::IRunnable* task, std::uint32_t) override {
        oxa::objptr_t<oxa::IRunnable> held(task);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_threads.emplace_back([held] { held->Run(0); });
        return 0;
    }

    void Join() {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            threads.swap(m_threads);
        }
        for (std::thread& thread : threads) thread.join();
    }

private:
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};

// A service locator with the three dispatchers' event faces that the context fires.
class ContextLocator : public oxa::test::ServiceLocator {
public:
    ContextLocator() {
        services = {{oxa::iid_of<vlt::bl::ILocalDatabaseStateEvent>, &state},
                    {oxa::iid_of<vlt::bl::IDatabaseLockEvent>, &lock},
                    {oxa::iid_of<vlt::bl::IDataChangedEvents>, &changed}};
    }
    // Registers timer as the locator's ITimer.
    void ServeTimer(oxa::ITimer* timer) { services.emplace_back(oxa::iid_of<oxa::ITimer>, timer); }

    StateSink state;
    LockSink lock;
    DataChangedSink changed;
};

inline oxa::string16_t Utf16(const std::string& text) { return oxa::text::Cast<oxa::string16_t>(text); }

inline vlt::crypto::SafeString8_t Password(const std::string& text) { return vault_test::Secret(text); }

// The three faces of one database context.
struct ContextFaces {
    oxa::objptr_t<vlt::bl::IDatabaseContextImpl> impl;
    oxa::objptr_t<vlt::bl::IDatabaseContext> context;
    oxa::objptr_t<vlt::bl::IDaoAccessorProvider> accessors;
};

inline ContextFaces MakeContext(oxa::IServiceLocator* locator, const vlt::bl::EntityContextMakers& makers =
                                                                    vlt::bl::GetEntityContextMakers()) {
    ContextFaces faces;
    faces.impl = vlt::bl::CreateDatabaseContextImpl(locator, makers);
    faces.impl->QueryInterface(oxa::iid_of<vlt::bl::IDatabaseContext>, faces.context.receive());
    faces.impl->QueryInterface(oxa::iid_of<vlt::bl::IDaoAccessorProvider>, faces.accessors.receive());
    return faces;
}

}  // namespace bl_test
