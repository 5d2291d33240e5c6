// Proxy and stub of the vault's cloud registration (INimbRegistration): create a portal
// account, sign the device in by password or by the installer's token, cancel, sign out,
// unregister at uninstall, check the account password, and read the account id, its
// activation and the registration status (the three read methods carry their value in-out).
//
// The passwords and the installer's secret travel as ordinary in values of the request;
// nothing of them comes back and neither side traces an argument. The stub's copies of them
// are overwritten when the call ends (InSecret).
#pragma once

#include "bl/inimb_registration.h"
#include "entity_context_ps.h"
#include "oxa/remoting/marshalling.h"
#include "oxa/remoting/proxy_base.h"
#include "oxa/remoting/stub_base.h"

namespace vlt::meta {

// An in string that holds a secret. It travels as InScalar<T> does; the stub's copy is
// overwritten over its whole capacity before its memory goes back, so that the secret does
// not outlive the call in freed memory.
template <class T>
struct InSecret {
    using ProxyElement = typename oxa::remoting::InScalar<T>::ProxyElement;
    struct StubElement : oxa::remoting::InScalar<T>::StubElement {
        StubElement() = default;
        StubElement(const StubElement&) = delete;
        StubElement& operator=(const StubElement&) = delete;
        ~StubElement() { bl::ps::WipeText(this->storage); }
    };
};

}  // namespace vlt::meta

namespace vlt::bl::INimbRegistration_PSDeclarations {
using namespace oxa::remoting;
using meta::InSecret;
using Status = registration_status::Type;

class INimbRegistration_Proxy : public ProxyFor<INimbRegistration> {
public:
    oxa::result_t CreateNewAccount(const oxa::string16_t& login, const oxa::string16_t& password,
                                   bool adCompliance) override {
        return CallMethod<0, InScalar<oxa::string16_t>, InSecret<oxa::string16_t>, InScalar<bool>>(login, password,
                                                                                                    adCompliance);
    }
    oxa::result_t Register(const oxa::string16_t& login, const oxa::string16_t& password) override {
        return CallMethod<1, InScalar<oxa::string16_t>, InSecret<oxa::string16_t>>(login, password);
    }
    oxa::result_t Unregister() override { return CallMethod<2>(); }
    oxa::result_t RegisterByInstallerToken(const oxa::string16_t& login, const oxa::string8_t& userId,
                                           const oxa::string8_t& sharedSecret) override {
        return CallMethod<3, InScalar<oxa::string16_t>, InScalar<oxa::string8_t>, InSecret<oxa::string8_t>>(
            login, userId, sharedSecret);
    }
    oxa::result_t CancelRegistration() override { return CallMethod<4>(); }
    oxa::result_t UnregisterOnUninstall(const UnregisterOptions& options) override {
        return CallMethod<5, InStruct<UnregisterOptions>>(options);
    }
    oxa::result_t VerifyAccountPassword(const oxa::string16_t& password) override {
        return CallMethod<6, InSecret<oxa::string16_t>>(password);
    }
    oxa::result_t GetAccountId(oxa::string16_t& accountId) override {
        return CallMethod<7, InOutScalar<oxa::string16_t>>(accountId);
    }
    oxa::result_t GetAccountActivationStatus(bool& activated) override {
        return CallMethod<8, InOutScalar<bool>>(activated);
    }
    oxa::result_t GetRegistrationStatus(Status& status) override { return CallMethod<9, InOutScalar<Status>>(status); }
    oxa::result_t RequestAccountActivationStatusUpdate() const override {
        // The call changes nothing of the proxy; the remoting path just is not const.
        return const_cast<INimbRegistration_Proxy*>(this)->CallMethod<10>();
    }
};

class INimbRegistration_Stub : public StubBase<INimbRegistration, NoController<INimbRegistration>> {
public:
    using methods = MethodList<
        Method<&INimbRegistration::CreateNewAccount, InScalar<oxa::string16_t>, InSecret<oxa::string16_t>,
               InScalar<bool>>,
        Method<&INimbRegistration::Register, InScalar<oxa::string16_t>, InSecret<oxa::string16_t>>,
        Method<&INimbRegistration::Unregister>,
        Method<&INimbRegistration::RegisterByInstallerToken, InScalar<oxa::string16_t>, InScalar<oxa::string8_t>,
               InSecret<oxa::string8_t>>,
        Method<&INimbRegistration::CancelRegistration>,
        Method<&INimbRegistration::UnregisterOnUninstall, InStruct<UnregisterOptions>>,
        Method<&INimbRegistration::VerifyAccountPassword, InSecret<oxa::string16_t>>,
        Method<&INimbRegistration::GetAccountId, InOutScalar<oxa::string16_t>>,
        Method<&INimbRegistration::GetAccountActivationStatus, InOutScalar<bool>>,
        Method<&INimbRegistration::GetRegistrationStatus, InOutScalar<Status>>,
        Method<&INimbRegistration::RequestAccountActivationStatusUpdate>>;
};
}  // namespace vlt::bl::INimbRegistration_PSDeclarations
