// The portal agent's registration and account events in the vault's vocabulary.
//
// RegistrationStatusEventTranslator hears the agent's connection-status events and fires the
// vault's registration-status event; AccountStatusEventTranslator hears the agent's
// account-status events and fires the vault's account-status events. The vault's
// dispatcher is taken from the service locator anew for every event. The cloud-account
// facade makes, subscribes and unsubscribes both (nimb_interaction_impl.h).
//
// An event method that cannot publish (no dispatcher, a success code given to a failure
// event) traces the failure at level 300 and answers its code to the agent; the vault's
// event is then not fired.
#pragma once

#include "bl/vault_event_types.h"
#include "bl/vault_events.h"
#include "meta/portal/nimb_account_status_events.h"
#include "meta/portal/nimb_connection_status_events.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/scoped_subscriber.h"
#include "oxa/rtl/service_strategy.h"

namespace vlt::bl {

// Unregistered, Connected and Unregistering keep their meaning; every other state of the
// agent (registering, registered, connecting, and values it does not name) is Connecting.
registration_status::Type ToRegistrationStatus(nimb::facade::connection_status::Type status) noexcept;

// Why creating a portal account failed: the portal client's codes that name a reason,
// NetworkError for any failure of the network services, Unknown for the rest. code must
// be a failure code (oxa::CheckFailedException otherwise).
account_creation_error::Type ToAccountCreationError(oxa::result_t code);

// Why signing in failed: BadCredentials, BadToken, NetworkError for any failure of the
// network services, Unknown for the rest. code must be a failure code
// (oxa::CheckFailedException otherwise).
registration_error::Type ToRegistrationError(oxa::result_t code);

}  // namespace vlt::bl

namespace vlt::bl::helpers {

// Built as oxa::Object<..., oxa::SimpleObjectFactory>; answers 0 and
// INimbConnectionStatusEvent.
class RegistrationStatusEventTranslator : public nimb::facade::INimbConnectionStatusEvent,
                                          public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
public:
    using interfaces = oxa::interface_list<nimb::facade::INimbConnectionStatusEvent>;

    explicit RegistrationStatusEventTranslator(oxa::IServiceLocator* serviceLocator);

    // Fires IRegistrationStatusEvent::OnRegistrationStatusChanged with the converted status
    // and answers the dispatcher's result.
    oxa::result_t OnConnectionStatusChanged(const nimb::facade::connection_status::Type& status) override;

    // Subscribes to the agent's connection-status events; a missing subscription service or
    // a refusal throws oxa::CheckResultFailedException with the failing code.
    void Subscribe();
    // Ends the subscription (nothing without one); a failure throws
    // oxa::CheckResultFailedException with its code.
    void Unsubscribe();

private:
    oxa::ScopedSubscriber<nimb::facade::INimbConnectionStatusEventSubscription> m_subscriber;
};

// Built as oxa::Object<..., oxa::SimpleObjectFactory>; answers 0 and INimbAccountStatusEvent.
class AccountStatusEventTranslator : public nimb::facade::INimbAccountStatusEvent,
                                     public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
public:
    using interfaces = oxa::interface_list<nimb::facade::INimbAccountStatusEvent>;

    explicit AccountStatusEventTranslator(oxa::IServiceLocator* serviceLocator);

    // Fires IAccountStatusEvent::OnAccountStatusChanged with the flag alone (the date is
    // only traced) and answers the dispatcher's result.
    oxa::result_t OnAccountStatusChanged(bool activated, const oxa::datetime_t& expirationDate) override;
    // Fires OnAccountCreationFailed with the converted reason; the dispatcher's result.
    oxa::result_t OnAccountCreationFailed(oxa::result_t resultCode) override;
    // Fires OnRegistrationFailed with the converted reason and answers 0x8000004b whatever
    // the dispatcher answered: after a registration failure the agent is always told to stop.
    oxa::result_t OnRegistrationFailed(oxa::result_t resultCode) override;

    // As RegistrationStatusEventTranslator's, for the agent's account-status events.
    void Subscribe();
    void Unsubscribe();

private:
    // The vault's account-status dispatcher of the locator; a missing one throws
    // oxa::CheckResultFailedException, an empty one violates an invariant contract.
    oxa::objptr_t<IAccountStatusEvent> GetDispatcher();

    oxa::ScopedSubscriber<nimb::facade::INimbAccountStatusEventSubscription> m_subscriber;
};

}  // namespace vlt::bl::helpers
