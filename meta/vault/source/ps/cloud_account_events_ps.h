// Proxies and stubs of the cloud account's events: the account's status (activation
// changed, creation failed, sign-in failed) and the device's registration status, each with
// its subscription interface (event_subscription_ps.h). The enumerations travel as their
// 32-bit values, unchecked.
#pragma once

#include "bl/vault_events.h"
#include "event_subscription_ps.h"

namespace vlt::bl::IAccountStatusEventSubscription_PSDeclarations {
class IAccountStatusEventSubscription_Proxy : public meta::SubscriptionProxy<IAccountStatusEventSubscription> {};
class IAccountStatusEventSubscription_Stub : public meta::SubscriptionStub<IAccountStatusEventSubscription> {};
}  // namespace vlt::bl::IAccountStatusEventSubscription_PSDeclarations

namespace vlt::bl::IAccountStatusEvent_PSDeclarations {
using namespace oxa::remoting;
using CreationError = account_creation_error::Type;
using RegistrationError = registration_error::Type;

class IAccountStatusEvent_Proxy : public ProxyFor<IAccountStatusEvent> {
public:
    oxa::result_t OnAccountStatusChanged(bool activated) override { return CallMethod<0, InScalar<bool>>(activated); }
    oxa::result_t OnAccountCreationFailed(CreationError error) override {
        return CallMethod<1, InScalar<CreationError>>(error);
    }
    oxa::result_t OnRegistrationFailed(RegistrationError error) override {
        return CallMethod<2, InScalar<RegistrationError>>(error);
    }
};

class IAccountStatusEvent_Stub : public StubBase<IAccountStatusEvent, NoController<IAccountStatusEvent>> {
public:
    using methods = MethodList<Method<&IAccountStatusEvent::OnAccountStatusChanged, InScalar<bool>>,
                               Method<&IAccountStatusEvent::OnAccountCreationFailed, InScalar<CreationError>>,
                               Method<&IAccountStatusEvent::OnRegistrationFailed, InScalar<RegistrationError>>>;
};
}  // namespace vlt::bl::IAccountStatusEvent_PSDeclarations

namespace vlt::bl::IRegistrationStatusEventSubscription_PSDeclarations {
class IRegistrationStatusEventSubscription_Proxy
    : public meta::SubscriptionProxy<IRegistrationStatusEventSubscription> {};
class IRegistrationStatusEventSubscription_Stub : public meta::SubscriptionStub<IRegistrationStatusEventSubscription> {
};
}  // namespace vlt::bl::IRegistrationStatusEventSubscription_PSDeclarations

namespace vlt::bl::IRegistrationStatusEvent_PSDeclarations {
using namespace oxa::remoting;
using Status = registration_status::Type;

class IRegistrationStatusEvent_Proxy : public ProxyFor<IRegistrationStatusEvent> {
public:
    oxa::result_t OnRegistrationStatusChanged(Status status) override { return CallMethod<0, InScalar<Status>>(status); }
};

class IRegistrationStatusEvent_Stub : public StubBase<IRegistrationStatusEvent, NoController<IRegistrationStatusEvent>> {
public:
    using methods = MethodList<Method<&IRegistrationStatusEvent::OnRegistrationStatusChanged, InScalar<Status>>>;
};
}  // namespace vlt::bl::IRegistrationStatusEvent_PSDeclarations
