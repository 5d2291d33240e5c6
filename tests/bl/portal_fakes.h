// Stand-ins of the portal agent for the tests of the vault's cloud-account facade, its event
// translators and the account status keeper: the agent's client and credentials checker,
// which log their calls and answer what the test sets, and an event subscription that keeps
// its sinks (with a reference on each, as the portal's dispatchers do) so that the test can
// fire the agent's events at them. References on the fakes are counted and never destroy
// them.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "meta/portal/nimb_account_status_events.h"
#include "meta/portal/nimb_connection_status_events.h"
#include "meta/portal/nimb_owner_id_events.h"
#include "nimb/agent/nimb_client.h"
#include "nimb/agent/nimb_credentials_checker.h"
#include "oxa/rtl/text_conversion.h"
#include "support/counted.h"

namespace vlt::bl::test {

inline std::string Utf8(const oxa::string16_t& text) { return oxa::text::Cast<std::string>(text); }
inline std::string Utf8(const oxa::string8_t& text) { return std::string(text.data(), text.size()); }
inline oxa::string16_t Utf16(const char* text) { return oxa::text::Cast<oxa::string16_t>(text); }

// Logs every call as "<method>(<arguments>)" and answers results[method] (0 when not set).
class FakeNimbClient : public oxa::test::Counted<nimb::facade::INimbClient> {
public:
    using connection_status = nimb::facade::connection_status;
    using AccountActivationStatus = nimb::facade::AccountActivationStatus;

    oxa::result_t GetConnectionStatus(connection_status::Type& status) override {
        status = connectionStatus;
        return Call("GetConnectionStatus()");
    }
    oxa::result_t GetAccountActivationStatus(AccountActivationStatus::Type& status,
                                             oxa::datetime_t& expiryDate) override {
        status = activation;
        expiryDate = 130000000000000000;
        return Call("GetAccountActivationStatus()");
    }
    oxa::result_t GetNimbOwnerId(oxa::string16_t& id) override {
        const oxa::result_t r = Call("GetNimbOwnerId()");
        if (r >= 0) id = Utf16(ownerId.c_str());
        return r;
    }
    oxa::result_t GetUserId(oxa::string8_t&) override { return Call("GetUserId()"); }
    oxa::result_t RequestAccountStatusUpdate() override { return Call("RequestAccountStatusUpdate()"); }
    oxa::result_t CreateNewAccount(const oxa::string16_t& login, const oxa::string16_t& password,
                                   bool flag) override {
        return Call("CreateNewAccount(" + Utf8(login) + "," + Utf8(password) + "," + (flag ? "1" : "0") + ")");
    }
    oxa::result_t Register(const oxa::string16_t& login, const oxa::string16_t& password) override {
        return Call("Register(" + Utf8(login) + "," + Utf8(password) + ")");
    }
    oxa::result_t RegisterByUisToken(const oxa::string16_t&, const oxa::string8_t&) override {
        return Call("RegisterByUisToken()");
    }
    oxa::result_t RegisterByInstallerToken(const oxa::string16_t& accountId, const oxa::string8_t& userId,
                                           const oxa::string8_t& token) override {
        return Call("RegisterByInstallerToken(" + Utf8(accountId) + "," + Utf8(userId) + "," + Utf8(token) + ")");
    }
    oxa::result_t Reregister() override { return Call("Reregister()"); }
    oxa::result_t ReregisterWithParams(const nimb::facade::ReregisterParams&) override {
        return Call("ReregisterWithParams()");
    }
    oxa::result_t Unregister() override { return Call("Unregister()"); }
    oxa::result_t UnregisterOnUninstall() override { return Call("UnregisterOnUninstall()"); }
    oxa::result_t UnregisterOnUninstall(const nimb::facade::UnregisterOptions& options) override {
        return Call(std::string("UnregisterOnUninstall(") + (options.deleteAllPersistentData ? "1" : "0") + "," +
                    (options.clearSharedStorageDataForCurrentProduct ? "1" : "0") + ")");
    }
    oxa::result_t CancelRegistration() override { return Call("CancelRegistration()"); }
    oxa::result_t ResetRetryTimeout() override { return Call("ResetRetryTimeout()"); }

    // The calls since the last Take.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_calls, {});
    }

    connection_status::Type connectionStatus = connection_status::Unregistered;
    AccountActivationStatus::Type activation = AccountActivationStatus::Unactivated;
    std::string ownerId;
    // Results by method name ("Register"); 0 for the others.
    std::map<std::string, oxa::result_t> results;

private:
    oxa::result_t Call(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
        const auto it = results.find(call.substr(0, call.find('(')));
        return it == results.end() ? oxa::sOk : it->second;
    }

    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

class FakeCredentialsChecker : public oxa::test::Counted<nimb::facade::INimbCredentialsChecker> {
public:
    oxa::result_t CheckCredentials(const oxa::string16_t& login, const oxa::string16_t& password) override {
        checked.emplace_back(Utf8(login), Utf8(password));
        return result;
    }

    std::vector<std::pair<std::string, std::string>> checked;
    oxa::result_t result = oxa::sOk;
};

// One of the agent's event subscriptions. Subscribe keeps the sink with a reference (or
// answers subscribeResult when that is a failure); Unsubscribe drops it, 0x8000004c for a
// sink it does not hold (or unsubscribeResult when that is a failure).
template <class Subscription>
class FakeSubscription : public oxa::test::Counted<Subscription> {
public:
    using Event = typename Subscription::event_type;

    oxa::result_t Subscribe(Event* sink) override {
        if (subscribeResult < 0) return subscribeResult;
        sinks.push_back(oxa::objptr_t<Event>(sink));
        return oxa::sOk;
    }
    oxa::result_t Unsubscribe(Event* sink) override {
        if (unsubscribeResult < 0) return unsubscribeResult;
        for (auto it = sinks.begin(); it != sinks.end(); ++it) {
            if (it->get() == sink) {
                sinks.erase(it);
                return oxa::sOk;
            }
        }
        return oxa::eNotFound;
    }

    // Calls method on every sink and returns the last non-zero answer (0 when all gave 0).
    template <class... Params, class... Args>
    oxa::result_t Fire(oxa::result_t (Event::*method)(Params...), const Args&... args) {
        oxa::result_t last = oxa::sOk;
        for (const auto& sink : std::vector<oxa::objptr_t<Event>>(sinks)) {
            const oxa::result_t r = (sink.get()->*method)(args...);
            if (r != oxa::sOk) last = r;
        }
        return last;
    }

    std::vector<oxa::objptr_t<Event>> sinks;
    oxa::result_t subscribeResult = oxa::sOk;
    oxa::result_t unsubscribeResult = oxa::sOk;
};

using FakeAccountStatusSubscription = FakeSubscription<nimb::facade::INimbAccountStatusEventSubscription>;
using FakeConnectionStatusSubscription = FakeSubscription<nimb::facade::INimbConnectionStatusEventSubscription>;
using FakeOwnerIdSubscription = FakeSubscription<nimb::facade::INimbOwnerIdChangedEventSubscription>;

}  // namespace vlt::bl::test
