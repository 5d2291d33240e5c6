#include "web_account_group_icon_context_ps.h"

#include "vault_ps_common.h"

namespace vlt::meta {

const oxa::remoting::PSCreatorTable& WebAccountGroupContextPSDeclarations() {
    using namespace vlt::bl::IWebAccountGroupContext_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IWebAccountGroupContext_Proxy, IWebAccountGroupContext_Stub>();
    return kTable;
}

const oxa::remoting::PSCreatorTable& WebAccountIconContextPSDeclarations() {
    using namespace vlt::bl::IWebAccountIconContext_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IWebAccountIconContext_Proxy, IWebAccountIconContext_Stub>();
    return kTable;
}

}  // namespace vlt::meta
