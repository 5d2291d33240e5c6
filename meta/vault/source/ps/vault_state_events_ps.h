// Proxies and stubs of the vault's state events: data changed, local database locked or
// unlocked, data access locked or unlocked. Each family is a subscription interface
// (event_subscription_ps.h) and an event interface whose methods carry no argument.
#pragma once

#include "bl/vault_events.h"
#include "event_subscription_ps.h"

namespace vlt::bl::IDataChangedEventsSubscription_PSDeclarations {
class IDataChangedEventsSubscription_Proxy : public meta::SubscriptionProxy<IDataChangedEventsSubscription> {};
class IDataChangedEventsSubscription_Stub : public meta::SubscriptionStub<IDataChangedEventsSubscription> {};
}  // namespace vlt::bl::IDataChangedEventsSubscription_PSDeclarations

namespace vlt::bl::IDataChangedEvents_PSDeclarations {
using namespace oxa::remoting;

class IDataChangedEvents_Proxy : public ProxyFor<IDataChangedEvents> {
public:
    oxa::result_t OnDataChanged() override { return CallMethod<0>(); }
};

class IDataChangedEvents_Stub : public StubBase<IDataChangedEvents, NoController<IDataChangedEvents>> {
public:
    using methods = MethodList<Method<&IDataChangedEvents::OnDataChanged>>;
};
}  // namespace vlt::bl::IDataChangedEvents_PSDeclarations

namespace vlt::bl::ILocalDatabaseStateEventSubscription_PSDeclarations {
class ILocalDatabaseStateEventSubscription_Proxy
    : public meta::SubscriptionProxy<ILocalDatabaseStateEventSubscription> {};
class ILocalDatabaseStateEventSubscription_Stub : public meta::SubscriptionStub<ILocalDatabaseStateEventSubscription> {
};
}  // namespace vlt::bl::ILocalDatabaseStateEventSubscription_PSDeclarations

namespace vlt::bl::ILocalDatabaseStateEvent_PSDeclarations {
using namespace oxa::remoting;

class ILocalDatabaseStateEvent_Proxy : public ProxyFor<ILocalDatabaseStateEvent> {
public:
    oxa::result_t OnLocked() override { return CallMethod<0>(); }
    oxa::result_t OnUnlocked() override { return CallMethod<1>(); }
};

class ILocalDatabaseStateEvent_Stub : public StubBase<ILocalDatabaseStateEvent, NoController<ILocalDatabaseStateEvent>> {
public:
    using methods =
        MethodList<Method<&ILocalDatabaseStateEvent::OnLocked>, Method<&ILocalDatabaseStateEvent::OnUnlocked>>;
};
}  // namespace vlt::bl::ILocalDatabaseStateEvent_PSDeclarations

namespace vlt::bl::IDatabaseLockEventSubscription_PSDeclarations {
class IDatabaseLockEventSubscription_Proxy : public meta::SubscriptionProxy<IDatabaseLockEventSubscription> {};
class IDatabaseLockEventSubscription_Stub : public meta::SubscriptionStub<IDatabaseLockEventSubscription> {};
}  // namespace vlt::bl::IDatabaseLockEventSubscription_PSDeclarations

namespace vlt::bl::IDatabaseLockEvent_PSDeclarations {
using namespace oxa::remoting;

class IDatabaseLockEvent_Proxy : public ProxyFor<IDatabaseLockEvent> {
public:
    oxa::result_t OnDatabaseLocked() override { return CallMethod<0>(); }
    oxa::result_t OnDatabaseUnlocked() override { return CallMethod<1>(); }
};

class IDatabaseLockEvent_Stub : public StubBase<IDatabaseLockEvent, NoController<IDatabaseLockEvent>> {
public:
    using methods =
        MethodList<Method<&IDatabaseLockEvent::OnDatabaseLocked>, Method<&IDatabaseLockEvent::OnDatabaseUnlocked>>;
};
}  // namespace vlt::bl::IDatabaseLockEvent_PSDeclarations
