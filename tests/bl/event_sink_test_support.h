// A sink of all six vault event families for the dispatcher tests: every call is appended
// to a log shared by the sinks of one test as "<name>.<method>(<arguments>)", so that the
// order of delivery across sinks shows. A hook runs inside each call (to unsubscribe, to
// fire again, to throw); the result of each call is settable. References are counted and
// never destroy the sink.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bl/vault_events.h"

namespace vlt::bl::test {

class CallLog {
public:
    void Add(std::string entry) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_entries, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

class RecordingSink : public IDataChangedEvents,
                      public ILocalDatabaseStateEvent,
                      public IDatabaseLockEvent,
                      public ISynchronizationStatusEvent,
                      public IAccountStatusEvent,
                      public IRegistrationStatusEvent {
public:
    RecordingSink(std::string name, CallLog& log) : m_name(std::move(name)), m_log(log) {}
    virtual ~RecordingSink() = default;

    std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
    std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) override {
        *out = nullptr;
        if (iid == oxa::iid_of<IDataChangedEvents>) *out = static_cast<IDataChangedEvents*>(this);
        if (iid == oxa::iid_of<ILocalDatabaseStateEvent>) *out = static_cast<ILocalDatabaseStateEvent*>(this);
        if (iid == oxa::iid_of<IDatabaseLockEvent>) *out = static_cast<IDatabaseLockEvent*>(this);
        if (iid == oxa::iid_of<ISynchronizationStatusEvent>) *out = static_cast<ISynchronizationStatusEvent*>(this);
        if (iid == oxa::iid_of<IAccountStatusEvent>) *out = static_cast<IAccountStatusEvent*>(this);
        if (iid == oxa::iid_of<IRegistrationStatusEvent>) *out = static_cast<IRegistrationStatusEvent*>(this);
        if (!*out) return oxa::eNoInterface;
        AddRef();
        return oxa::sOk;
    }

    oxa::result_t OnDataChanged() override { return Call("OnDataChanged()"); }
    oxa::result_t OnLocked() override { return Call("OnLocked()"); }
    oxa::result_t OnUnlocked() override { return Call("OnUnlocked()"); }
    oxa::result_t OnDatabaseLocked() override { return Call("OnDatabaseLocked()"); }
    oxa::result_t OnDatabaseUnlocked() override { return Call("OnDatabaseUnlocked()"); }
    oxa::result_t OnSynchronizationStarted() override { return Call("OnSynchronizationStarted()"); }
    oxa::result_t OnSynchronizationFinished(synchronization_status::Type status, bool applied) override {
        return Call("OnSynchronizationFinished(" + std::to_string(status.value()) + "," + (applied ? "true" : "false") +
                    ")");
    }
    oxa::result_t OnDownloadFailed() override { return Call("OnDownloadFailed()"); }
    oxa::result_t OnAccountStatusChanged(bool activated) override {
        return Call(std::string("OnAccountStatusChanged(") + (activated ? "true" : "false") + ")");
    }
    oxa::result_t OnAccountCreationFailed(account_creation_error::Type error) override {
        return Call("OnAccountCreationFailed(" + std::to_string(error.value()) + ")");
    }
    oxa::result_t OnRegistrationFailed(registration_error::Type error) override {
        return Call("OnRegistrationFailed(" + std::to_string(error.value()) + ")");
    }
    oxa::result_t OnRegistrationStatusChanged(registration_status::Type status) override {
        return Call("OnRegistrationStatusChanged(" + std::to_string(status.value()) + ")");
    }

    const std::string& Name() const { return m_name; }

    std::atomic<int> refs{0};
    oxa::result_t result = oxa::sOk;
    // Runs inside every call after it was logged.
    std::function<void()> hook;

private:
    oxa::result_t Call(const std::string& what) {
        m_log.Add(m_name + "." + what);
        if (hook) hook();
        return result;
    }

    std::string m_name;
    CallLog& m_log;
};

}  // namespace vlt::bl::test
