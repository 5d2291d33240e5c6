// The vault's side of the portal account's activation: answers whether the account is
// activated and, while it is not, asks the portal agent once every 24 hours to fetch the
// account status again. The due time of the next request is kept in the vault's settings
// under "accountStatusRequestTimeoutKey" by a persistent one-shot timer, so the rhythm
// survives restarts of the agent process.
//
// The cloud-account facade makes the keeper, subscribes it to the agent's account-status
// events, starts its timer once it has its portal interfaces, answers its
// GetAccountActivationStatus through GetAccountStatus and unsubscribes it when it goes.
//
// The keeper has no lock of its own: every timer change goes through the persistent timer,
// whose recursive mutex serialises them. Events arrive on the agent's event-delivery thread,
// the timer's callback on the framework scheduler's thread (or, at start, on the thread that
// starts the timer).
#pragma once

#include <cstdint>
#include <memory>

#include "bl/scheduler_impl.h"
#include "meta/portal/nimb_account_status_events.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/scoped_subscriber.h"
#include "oxa/rtl/service_strategy.h"

namespace vlt::bl::helpers {

// Built as oxa::Object<AccountStatusKeeper, oxa::SimpleObjectFactory>; answers 0 and
// INimbAccountStatusEvent.
class AccountStatusKeeper : public nimb::facade::INimbAccountStatusEvent,
                            public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
public:
    using interfaces = oxa::interface_list<nimb::facade::INimbAccountStatusEvent>;

    // The settings key of the next request's due time.
    static constexpr const char* kRequestTimeoutKey = "accountStatusRequestTimeoutKey";
    // 24 hours in 100-ns units.
    static constexpr oxa::LocalDateTime kRequestInterval = 864000000000;

    // Makes the persistent timer (oxa::CheckResultFailedException when the locator lacks
    // the scheduler's or the settings' services); nothing is read from the settings yet.
    explicit AccountStatusKeeper(oxa::IServiceLocator* serviceLocator);

    // INimbAccountStatusEvent. Activated: the timer is cleared for good; not activated: the
    // next request is due 24 hours from now. A failure to store the due time is traced and
    // answered with its code. The failure events change nothing. Otherwise 0.
    oxa::result_t OnAccountStatusChanged(bool activated, const oxa::datetime_t& expirationDate) override;
    oxa::result_t OnAccountCreationFailed(oxa::result_t resultCode) override;
    oxa::result_t OnRegistrationFailed(oxa::result_t resultCode) override;

    // Subscribes to the agent's account-status events; a missing subscription service or a
    // refusal throws oxa::CheckResultFailedException with the failing code.
    void Subscribe();
    // Ends the subscription (nothing without one); a failure throws
    // oxa::CheckResultFailedException with its code.
    void Unsubscribe();
    // Restores the timer from the settings: nothing for no due time, the timer armed for a
    // future one, the request made at once (on this thread) for a past or unreadable one.
    // Failures of the settings or the scheduler leave as exceptions.
    void StartAccountStatusRequestTimer();
    // Whether the agent reports the account as activated (only Activated counts); 0, or
    // 0x8000004b with activated untouched when the agent's client is missing or fails.
    oxa::result_t GetAccountStatus(bool& activated);

private:
    void ResetAccountStatusRequestTimer();
    void ClearAccountStatusRequestTimer();
    // The timer came due: asks the agent for the account status and, when the request was
    // made, plans the next one 24 hours later.
    void OnTimeoutCallback();

    oxa::ScopedSubscriber<nimb::facade::INimbAccountStatusEventSubscription> m_subscriber;
    // Goes first when the keeper goes; its stored due time stays in the settings.
    std::unique_ptr<OneShotPersistentScheduler> m_scheduler;
};

}  // namespace vlt::bl::helpers
