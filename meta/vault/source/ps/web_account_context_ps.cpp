#include "web_account_context_ps.h"

#include "vault_ps_common.h"

namespace vlt::meta {

const oxa::remoting::PSCreatorTable& WebAccountContextPSDeclarations() {
    using namespace vlt::bl::IWebAccountContext_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IWebAccountContext_Proxy, IWebAccountContext_Stub>();
    return kTable;
}

}  // namespace vlt::meta
