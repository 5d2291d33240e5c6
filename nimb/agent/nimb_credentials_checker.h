// The portal agent's check of a login and password at the portal's user identity service,
// without changing anything at the portal.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace nimb::facade {

class INimbCredentialsChecker : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x1a4c7454u);

    // 0 when the portal accepts the credentials, 1 when it refuses them as bad credentials,
    // 0x8000006b when the checker is not set up, otherwise the failure of the portal client
    // or the network.
    virtual oxa::result_t CheckCredentials(const oxa::string16_t& login, const oxa::string16_t& password) = 0;

protected:
    ~INimbCredentialsChecker() = default;
};

}  // namespace nimb::facade
