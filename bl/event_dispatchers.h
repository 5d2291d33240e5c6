// The vault's six event dispatchers, each exported by the vault module under its class id.
// The service manager creates one instance of each and hands it out for both interface ids
// of its family, so publisher and listeners meet at the same object.
#pragma once

#include "bl/event_dispatcher.h"
#include "bl/vault_events.h"

namespace vlt::bl {

class DataChangedEventsDispatcher : public helpers::EventDispatcherEx<IDataChangedEventsSubscription> {
public:
    static constexpr oxa::clsid_t kClsid = 0x6fe3722cu;
    using EventDispatcherEx::EventDispatcherEx;

    oxa::result_t OnDataChanged() override { return Broadcast(&IDataChangedEvents::OnDataChanged); }
};

class LocalDatabaseStateEventDispatcher : public helpers::EventDispatcherEx<ILocalDatabaseStateEventSubscription> {
public:
    static constexpr oxa::clsid_t kClsid = 0x7acb3c2du;
    using EventDispatcherEx::EventDispatcherEx;

    oxa::result_t OnLocked() override { return Broadcast(&ILocalDatabaseStateEvent::OnLocked); }
    oxa::result_t OnUnlocked() override { return Broadcast(&ILocalDatabaseStateEvent::OnUnlocked); }
};

class DatabaseLockEventDispatcher : public helpers::EventDispatcherEx<IDatabaseLockEventSubscription> {
public:
    static constexpr oxa::clsid_t kClsid = 0xa341fac1u;
    using EventDispatcherEx::EventDispatcherEx;

    oxa::result_t OnDatabaseLocked() override { return Broadcast(&IDatabaseLockEvent::OnDatabaseLocked); }
    oxa::result_t OnDatabaseUnlocked() override { return Broadcast(&IDatabaseLockEvent::OnDatabaseUnlocked); }
};

class SynchronizationStatusEventDispatcher
    : public helpers::EventDispatcherEx<ISynchronizationStatusEventSubscription> {
public:
    static constexpr oxa::clsid_t kClsid = 0x3920d82cu;
    using EventDispatcherEx::EventDispatcherEx;

    oxa::result_t OnSynchronizationStarted() override {
        return Broadcast(&ISynchronizationStatusEvent::OnSynchronizationStarted);
    }
    oxa::result_t OnSynchronizationFinished(synchronization_status::Type status, bool cloudChangesApplied) override {
        return Broadcast(&ISynchronizationStatusEvent::OnSynchronizationFinished, status, cloudChangesApplied);
    }
    oxa::result_t OnDownloadFailed() override { return Broadcast(&ISynchronizationStatusEvent::OnDownloadFailed); }
};

class AccountStatusEventDispatcher : public helpers::EventDispatcherEx<IAccountStatusEventSubscription> {
public:
    static constexpr oxa::clsid_t kClsid = 0xa9cba85au;
    using EventDispatcherEx::EventDispatcherEx;

    oxa::result_t OnAccountStatusChanged(bool activated) override {
        return Broadcast(&IAccountStatusEvent::OnAccountStatusChanged, activated);
    }
    oxa::result_t OnAccountCreationFailed(account_creation_error::Type error) override {
        return Broadcast(&IAccountStatusEvent::OnAccountCreationFailed, error);
    }
    oxa::result_t OnRegistrationFailed(registration_error::Type error) override {
        return Broadcast(&IAccountStatusEvent::OnRegistrationFailed, error);
    }
};

class RegistrationStatusEventDispatcher : public helpers::EventDispatcherEx<IRegistrationStatusEventSubscription> {
public:
    static constexpr oxa::clsid_t kClsid = 0xe20f9769u;
    using EventDispatcherEx::EventDispatcherEx;

    oxa::result_t OnRegistrationStatusChanged(registration_status::Type status) override {
        return Broadcast(&IRegistrationStatusEvent::OnRegistrationStatusChanged, status);
    }
};

}  // namespace vlt::bl
