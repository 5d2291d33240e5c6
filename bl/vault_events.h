// The vault's events: six families, each a pair of a subscription interface, through which
// a listener adds and removes its sink, and an event interface, which the sinks implement
// and through which the vault's own code fires the family's events. One dispatcher object
// answers both ids of a family (event_dispatchers.h); a publisher asks the service locator
// for the event interface, a listener for the subscription interface.
//
// Every method returns a result code. Subscribe and Unsubscribe take the sink pointer
// itself and compare sinks by pointer identity.
#pragma once

#include "bl/vault_event_types.h"
#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// Data changed: fired once per completed publication of changes of the data access.
class IDataChangedEvents : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x66961615u);
    virtual oxa::result_t OnDataChanged() = 0;

protected:
    ~IDataChangedEvents() = default;
};

class IDataChangedEventsSubscription : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x8ac32bcfu);
    using event_type = IDataChangedEvents;
    virtual oxa::result_t Subscribe(IDataChangedEvents* sink) = 0;
    virtual oxa::result_t Unsubscribe(IDataChangedEvents* sink) = 0;

protected:
    ~IDataChangedEventsSubscription() = default;
};

// The local vault was locked or unlocked.
class ILocalDatabaseStateEvent : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x59a3dc0au);
    virtual oxa::result_t OnLocked() = 0;
    virtual oxa::result_t OnUnlocked() = 0;

protected:
    ~ILocalDatabaseStateEvent() = default;
};

class ILocalDatabaseStateEventSubscription : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xc81b6bc9u);
    using event_type = ILocalDatabaseStateEvent;
    virtual oxa::result_t Subscribe(ILocalDatabaseStateEvent* sink) = 0;
    virtual oxa::result_t Unsubscribe(ILocalDatabaseStateEvent* sink) = 0;

protected:
    ~ILocalDatabaseStateEventSubscription() = default;
};

// Another party took or gave back exclusive use of the data access.
class IDatabaseLockEvent : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x74f9d8c9u);
    virtual oxa::result_t OnDatabaseLocked() = 0;
    virtual oxa::result_t OnDatabaseUnlocked() = 0;

protected:
    ~IDatabaseLockEvent() = default;
};

class IDatabaseLockEventSubscription : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x827061deu);
    using event_type = IDatabaseLockEvent;
    virtual oxa::result_t Subscribe(IDatabaseLockEvent* sink) = 0;
    virtual oxa::result_t Unsubscribe(IDatabaseLockEvent* sink) = 0;

protected:
    ~IDatabaseLockEventSubscription() = default;
};

// Progress of synchronization with the cloud copy. cloudChangesApplied is true when the
// run wrote cloud changes into the local vault.
class ISynchronizationStatusEvent : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x00a72cd3u);
    virtual oxa::result_t OnSynchronizationStarted() = 0;
    virtual oxa::result_t OnSynchronizationFinished(synchronization_status::Type status, bool cloudChangesApplied) = 0;
    virtual oxa::result_t OnDownloadFailed() = 0;

protected:
    ~ISynchronizationStatusEvent() = default;
};

class ISynchronizationStatusEventSubscription : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x57d7548fu);
    using event_type = ISynchronizationStatusEvent;
    virtual oxa::result_t Subscribe(ISynchronizationStatusEvent* sink) = 0;
    virtual oxa::result_t Unsubscribe(ISynchronizationStatusEvent* sink) = 0;

protected:
    ~ISynchronizationStatusEventSubscription() = default;
};

// The cloud account's status.
class IAccountStatusEvent : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x098ad0c1u);
    virtual oxa::result_t OnAccountStatusChanged(bool activated) = 0;
    virtual oxa::result_t OnAccountCreationFailed(account_creation_error::Type error) = 0;
    virtual oxa::result_t OnRegistrationFailed(registration_error::Type error) = 0;

protected:
    ~IAccountStatusEvent() = default;
};

class IAccountStatusEventSubscription : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x222dec7cu);
    using event_type = IAccountStatusEvent;
    virtual oxa::result_t Subscribe(IAccountStatusEvent* sink) = 0;
    virtual oxa::result_t Unsubscribe(IAccountStatusEvent* sink) = 0;

protected:
    ~IAccountStatusEventSubscription() = default;
};

// The cloud registration's status.
class IRegistrationStatusEvent : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xca388f30u);
    virtual oxa::result_t OnRegistrationStatusChanged(registration_status::Type status) = 0;

protected:
    ~IRegistrationStatusEvent() = default;
};

class IRegistrationStatusEventSubscription : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x1d0a036cu);
    using event_type = IRegistrationStatusEvent;
    virtual oxa::result_t Subscribe(IRegistrationStatusEvent* sink) = 0;
    virtual oxa::result_t Unsubscribe(IRegistrationStatusEvent* sink) = 0;

protected:
    ~IRegistrationStatusEventSubscription() = default;
};

}  // namespace vlt::bl
