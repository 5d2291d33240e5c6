#include "identity_context_ps.h"

#include "vault_ps_common.h"

namespace vlt::meta {

const oxa::remoting::PSCreatorTable& IdentityContextPSDeclarations() {
    using namespace vlt::bl::IIdentityContext_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IIdentityContext_Proxy, IIdentityContext_Stub>();
    return kTable;
}

}  // namespace vlt::meta
