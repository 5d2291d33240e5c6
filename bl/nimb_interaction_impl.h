// vlt::bl::NimbInteractionImpl, the vault's single entry point to the user's account at the
// cloud portal (class id 0x1b16891d, answers 0 and INimbRegistration). It owns no portal
// logic: each operation makes the vault's own checks, forwards to the portal agent's client
// (nimb::facade::INimbClient) or credentials checker taken from the locator at start-up,
// and answers in the vault's vocabulary. The agent's answers arrive later as its events,
// which the two event translators it owns turn into the vault's events; the account status
// keeper it owns answers the account's activation and keeps the daily status request going
// while the account is not activated.
//
// Results: no exception leaves an operation. A failing portal or vault call gives
// 0x8000004b (the callee's own code is not passed on); a registration while the device is
// not unregistered 0x8000006a; other failures their code, else 0x8000004b; each is traced at
// level 300 with the operation's name.
//
// The account id is cached: GetAccountId asks the agent only while the cache is empty; the
// agent's owner-id event refreshes it, a successful Unregister or CancelRegistration empties
// it. The cache has its own recursive lock, never held while the agent is called; every
// other member is set at start-up and read-only afterwards.
#pragma once

#include <mutex>

#include "bl/account_status_keeper.h"
#include "bl/inimb_registration.h"
#include "bl/nimb_registration_events_impl.h"
#include "meta/portal/nimb_owner_id_events.h"
#include "nimb/agent/nimb_client.h"
#include "nimb/agent/nimb_credentials_checker.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/scoped_subscriber.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/string.h"

namespace vlt::bl {

class NimbInteractionImpl : public INimbRegistration, public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
public:
    static constexpr oxa::clsid_t kClsid = 0x1b16891du;
    using interfaces = oxa::interface_list<INimbRegistration>;
    using creation_policy = oxa::LocatorObjectFactory;

    explicit NimbInteractionImpl(oxa::IServiceLocator* serviceLocator);
    // Runs FinalRelease first, then unsubscribes the keeper and the translators (a failure
    // there is traced and does not stop the destruction).
    ~NimbInteractionImpl();
    NimbInteractionImpl(const NimbInteractionImpl&) = delete;
    NimbInteractionImpl& operator=(const NimbInteractionImpl&) = delete;

    // The framework's second construction step.
    oxa::result_t FinishConstruction() { return FinalConstruct(); }
    // Makes and subscribes the keeper and the two translators, takes the agent's client and
    // credentials checker, starts the keeper's timer (0x8000004b when an object cannot be
    // made or an interface is missing; a refused subscription or a failing timer its code),
    // then subscribes to the agent's owner-id event if the agent offers it (without it the
    // facade works, only the cache is not refreshed by events).
    oxa::result_t FinalConstruct();
    // Ends the owner-id subscription; a failure there is traced and swallowed.
    void FinalRelease() noexcept;

    // INimbRegistration
    oxa::result_t CreateNewAccount(const oxa::string16_t& login, const oxa::string16_t& password,
                                   bool adCompliance) override;
    oxa::result_t Register(const oxa::string16_t& login, const oxa::string16_t& password) override;
    oxa::result_t Unregister() override;
    oxa::result_t RegisterByInstallerToken(const oxa::string16_t& login, const oxa::string8_t& userId,
                                           const oxa::string8_t& sharedSecret) override;
    oxa::result_t CancelRegistration() override;
    oxa::result_t UnregisterOnUninstall(const UnregisterOptions& options) override;
    oxa::result_t VerifyAccountPassword(const oxa::string16_t& password) override;
    oxa::result_t GetAccountId(oxa::string16_t& accountId) override;
    oxa::result_t GetAccountActivationStatus(bool& activated) override;
    oxa::result_t GetRegistrationStatus(registration_status::Type& status) override;
    oxa::result_t RequestAccountActivationStatusUpdate() const override;

    // The agent's owner-id event: the new id becomes the cached account id; 0.
    oxa::result_t OnNimbOwnerIdChanged(const oxa::string16_t& ownerId);

private:
    using KeeperObject = oxa::Object<helpers::AccountStatusKeeper, oxa::SimpleObjectFactory>;
    using RegistrationTranslatorObject =
        oxa::Object<helpers::RegistrationStatusEventTranslator, oxa::SimpleObjectFactory>;
    using AccountTranslatorObject = oxa::Object<helpers::AccountStatusEventTranslator, oxa::SimpleObjectFactory>;

    // The sink that the agent's owner-id subscription holds. It is a member and keeps no
    // reference on the facade: the subscription's reference on its sink would otherwise keep
    // the facade alive for good, and its final release, which ends the subscription, would
    // never come.
    class OwnerIdChangedSink : public nimb::facade::INimbOwnerIdChangedEvent,
                               public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
    public:
        using interfaces = oxa::interface_list<nimb::facade::INimbOwnerIdChangedEvent>;
        explicit OwnerIdChangedSink(NimbInteractionImpl& owner) noexcept : m_owner(owner) {}
        oxa::result_t OnNimbOwnerIdChanged(const oxa::string16_t& ownerId) override {
            return m_owner.OnNimbOwnerIdChanged(ownerId);
        }

    private:
        NimbInteractionImpl& m_owner;
    };

    // The steps of FinalConstruct that fail it.
    void CreateListenersAndStart();
    // The device is unregistered (else 0x8000006a) and the vault, wholly locked, has been
    // marked as not synchronized (else 0x8000004b); thrown as
    // oxa::CheckResultFailedException.
    void CheckRegistrationPreconditions();
    // Asks the agent for the account status once a registration has started; the result
    // does not count.
    void FollowRegistration();
    void ClearAccountId();
    // Inside a catch block: the operation's failure code, traced under methodName.
    oxa::result_t Failure(const char* methodName) const noexcept;

    oxa::objptr_t<nimb::facade::INimbClient> m_nimbClient;
    oxa::objptr_t<nimb::facade::INimbCredentialsChecker> m_nimbCredentialsChecker;
    oxa::objptr_t<KeeperObject> m_accountStatusKeeper;
    oxa::objptr_t<RegistrationTranslatorObject> m_registrationStatusEventTranslator;
    oxa::objptr_t<AccountTranslatorObject> m_accountStatusEventTranslator;
    oxa::AutoObject<OwnerIdChangedSink> m_ownerIdChangedSink{*this};
    oxa::ScopedSubscriber<nimb::facade::INimbOwnerIdChangedEventSubscription> m_ownerIdChangedSubscriber;
    std::recursive_mutex m_accountIdLock;
    oxa::string16_t m_accountId;
};

}  // namespace vlt::bl
