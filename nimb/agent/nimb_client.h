// The portal agent's client interface, as products drive the cloud portal agent through it:
// the device's registration state and the account's activation, sign-in, sign-out and
// cancellation requests. Almost every operation only records the request and restarts the
// agent's processing; the outcome arrives later as the agent's events (meta/portal).
//
// Only what the vault's cloud-account facade calls is declared in full; the other slots
// keep their place in the table.
#pragma once

#include <cstdint>

#include "oxa/rtl/datetime.h"
#include "oxa/rtl/enum_value.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace nimb::facade {

// The agent's registration state.
struct connection_status {
    enum Enum : unsigned int {
        Unregistered = 0,
        Registering = 1,
        Registered = 2,
        Connecting = 3,
        Connected = 4,
        Unregistering = 5,
    };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// Whether the user's portal account is activated, as the agent keeps it.
struct AccountActivationStatus {
    enum Enum : unsigned int { Unactivated = 0, Activated = 1, Unknown = 2 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// What an unregistration at uninstall removes; the flags are the agent's to interpret.
struct UnregisterOptions {
    bool deleteAllPersistentData = false;
    bool clearSharedStorageDataForCurrentProduct = false;
};

// New product ids for a re-registration.
struct ReregisterParams {
    std::uint32_t appId = 0;
    std::uint32_t serviceId = 0;
};

class INimbClientInfoProvider : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xcc2552bbu);

    // The agent's current registration state.
    virtual oxa::result_t GetConnectionStatus(connection_status::Type& status) = 0;
    // The account activation kept in the agent's persistent data and its expiry date
    // (framework date-time); with Unknown the agent also starts polling the portal.
    virtual oxa::result_t GetAccountActivationStatus(AccountActivationStatus::Type& status,
                                                     oxa::datetime_t& expiryDate) = 0;
    // The portal account id of the device's owner; 0x8000004c when the agent has none.
    virtual oxa::result_t GetNimbOwnerId(oxa::string16_t& ownerId) = 0;
    // The portal user id; 0x8000004c when the agent has none.
    virtual oxa::result_t GetUserId(oxa::string8_t& userId) = 0;
    // Unless the account is activated, queues a request for the account status; the answer
    // arrives as INimbAccountStatusEvent::OnAccountStatusChanged.
    virtual oxa::result_t RequestAccountStatusUpdate() = 0;

protected:
    ~INimbClientInfoProvider() = default;
};

class INimbClient : public INimbClientInfoProvider {
public:
    OXA_INTERFACE_ID(0x6a96c307u);

    // Records a new portal account's login, password and option flag and starts the
    // registration; failures arrive as events.
    virtual oxa::result_t CreateNewAccount(const oxa::string16_t& login, const oxa::string16_t& password,
                                           bool optionFlag) = 0;
    // The same for signing in to an existing account.
    virtual oxa::result_t Register(const oxa::string16_t& login, const oxa::string16_t& password) = 0;
    virtual oxa::result_t RegisterByUisToken(const oxa::string16_t& accountId, const oxa::string8_t& token) = 0;
    // The same with the installer's token: the portal user id and a one-time shared secret.
    virtual oxa::result_t RegisterByInstallerToken(const oxa::string16_t& accountId, const oxa::string8_t& userId,
                                                   const oxa::string8_t& installerToken) = 0;
    virtual oxa::result_t Reregister() = 0;
    virtual oxa::result_t ReregisterWithParams(const ReregisterParams& params) = 0;
    // Starts the device's unregistration; 0x8000006a when signed in as a child account.
    virtual oxa::result_t Unregister() = 0;
    virtual oxa::result_t UnregisterOnUninstall() = 0;
    // Unregistration at uninstall with options.
    virtual oxa::result_t UnregisterOnUninstall(const UnregisterOptions& options) = 0;
    // Cancels a registration in progress.
    virtual oxa::result_t CancelRegistration() = 0;
    virtual oxa::result_t ResetRetryTimeout() = 0;

protected:
    ~INimbClient() = default;
};

}  // namespace nimb::facade
