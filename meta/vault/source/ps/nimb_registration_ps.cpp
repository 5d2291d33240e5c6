#include "nimb_registration_ps.h"

#include "vault_ps_common.h"

namespace vlt::meta {

const oxa::remoting::PSCreatorTable& NimbRegistrationPSDeclarations() {
    using namespace bl::INimbRegistration_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<INimbRegistration_Proxy, INimbRegistration_Stub>();
    return kTable;
}

}  // namespace vlt::meta
