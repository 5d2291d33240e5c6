// Proxies and stubs of the vault's cloud synchronization: the synchronization context
// (status of the last run, time of the last successful one, start a run, switch
// synchronization on and off) and its status events with their subscription. The context's
// read methods carry their value in-out: the caller's value goes to the served object, whose
// value comes back in its place.
#pragma once

#include "bl/isynchronization_context.h"
#include "bl/vault_events.h"
#include "event_subscription_ps.h"

namespace vlt::bl::ISynchronizationContext_PSDeclarations {
using namespace oxa::remoting;
using Status = synchronization_status::Type;

class ISynchronizationContext_Proxy : public ProxyFor<ISynchronizationContext> {
public:
    oxa::result_t GetSynchronizationStatus(Status& status) override { return CallMethod<0, InOutScalar<Status>>(status); }
    oxa::result_t GetLastSuccessfulSyncTime(oxa::datetime_t& time) override {
        return CallMethod<1, InOutScalar<oxa::datetime_t>>(time);
    }
    oxa::result_t Sycnhronize() override { return CallMethod<2>(); }
    oxa::result_t EnableSynchronization() override { return CallMethod<3>(); }
    oxa::result_t DisableSynchronization() override { return CallMethod<4>(); }
    oxa::result_t IsSynchronizationEnabled(bool& enabled) override { return CallMethod<5, InOutScalar<bool>>(enabled); }
};

class ISynchronizationContext_Stub
    : public StubBase<ISynchronizationContext, NoController<ISynchronizationContext>> {
public:
    using methods = MethodList<Method<&ISynchronizationContext::GetSynchronizationStatus, InOutScalar<Status>>,
                               Method<&ISynchronizationContext::GetLastSuccessfulSyncTime, InOutScalar<oxa::datetime_t>>,
                               Method<&ISynchronizationContext::Sycnhronize>,
                               Method<&ISynchronizationContext::EnableSynchronization>,
                               Method<&ISynchronizationContext::DisableSynchronization>,
                               Method<&ISynchronizationContext::IsSynchronizationEnabled, InOutScalar<bool>>>;
};
}  // namespace vlt::bl::ISynchronizationContext_PSDeclarations

namespace vlt::bl::ISynchronizationStatusEvent_PSDeclarations {
using namespace oxa::remoting;
using Status = synchronization_status::Type;

class ISynchronizationStatusEvent_Proxy : public ProxyFor<ISynchronizationStatusEvent> {
public:
    oxa::result_t OnSynchronizationStarted() override { return CallMethod<0>(); }
    oxa::result_t OnSynchronizationFinished(Status status, bool cloudChangesApplied) override {
        return CallMethod<1, InScalar<Status>, InScalar<bool>>(status, cloudChangesApplied);
    }
    oxa::result_t OnDownloadFailed() override { return CallMethod<2>(); }
};

class ISynchronizationStatusEvent_Stub
    : public StubBase<ISynchronizationStatusEvent, NoController<ISynchronizationStatusEvent>> {
public:
    using methods =
        MethodList<Method<&ISynchronizationStatusEvent::OnSynchronizationStarted>,
                   Method<&ISynchronizationStatusEvent::OnSynchronizationFinished, InScalar<Status>, InScalar<bool>>,
                   Method<&ISynchronizationStatusEvent::OnDownloadFailed>>;
};
}  // namespace vlt::bl::ISynchronizationStatusEvent_PSDeclarations

namespace vlt::bl::ISynchronizationStatusEventSubscription_PSDeclarations {
class ISynchronizationStatusEventSubscription_Proxy
    : public meta::SubscriptionProxy<ISynchronizationStatusEventSubscription> {};
class ISynchronizationStatusEventSubscription_Stub
    : public meta::SubscriptionStub<ISynchronizationStatusEventSubscription> {};
}  // namespace vlt::bl::ISynchronizationStatusEventSubscription_PSDeclarations
