// The vault's entry point to the user's account at the cloud portal (remoted): create a
// portal account, sign the device in (by login and password, or by the installer's token)
// and out, cancel a sign-in in progress, unregister at uninstall, check the account
// password, and read the account id, the account's activation and the registration status.
// Every method returns a result code. The outcomes of sign-in and account creation arrive
// later as the vault's registration-status and account-status events (vault_events.h).
#pragma once

#include "bl/vault_event_types.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/rtl/string.h"

namespace vlt::bl {

// What an unregistration at uninstall removes; handed to the portal agent unchanged.
struct UnregisterOptions {
    bool deleteAllPersistentData = false;
    bool clearSharedStorageDataForCurrentProduct = false;
};

class INimbRegistration : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xae9b6484u);

    // A new portal account; only while the device is unregistered and the vault locked.
    // adCompliance is handed to the portal agent unchanged.
    virtual oxa::result_t CreateNewAccount(const oxa::string16_t& login, const oxa::string16_t& password,
                                           bool adCompliance) = 0;
    // Signs in to an existing account; the same conditions.
    virtual oxa::result_t Register(const oxa::string16_t& login, const oxa::string16_t& password) = 0;
    virtual oxa::result_t Unregister() = 0;
    // Signs in with the installer's token; every argument must be non-empty (0x80000046).
    virtual oxa::result_t RegisterByInstallerToken(const oxa::string16_t& login, const oxa::string8_t& userId,
                                                   const oxa::string8_t& sharedSecret) = 0;
    virtual oxa::result_t CancelRegistration() = 0;
    virtual oxa::result_t UnregisterOnUninstall(const UnregisterOptions& options) = 0;
    // 0 when the portal accepts password for the account, 1 when it does not.
    virtual oxa::result_t VerifyAccountPassword(const oxa::string16_t& password) = 0;
    virtual oxa::result_t GetAccountId(oxa::string16_t& accountId) = 0;
    virtual oxa::result_t GetAccountActivationStatus(bool& activated) = 0;
    virtual oxa::result_t GetRegistrationStatus(registration_status::Type& status) = 0;
    // Asks the portal agent to fetch the account's status again.
    virtual oxa::result_t RequestAccountActivationStatusUpdate() const = 0;

protected:
    ~INimbRegistration() = default;
};

}  // namespace vlt::bl

OXA_SER_DECLARE(vlt::bl::UnregisterOptions, 0x0cdf13feu);
