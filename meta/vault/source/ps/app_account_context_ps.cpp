#include "app_account_context_ps.h"

#include "vault_ps_common.h"

namespace vlt::meta {

const oxa::remoting::PSCreatorTable& AppAccountContextPSDeclarations() {
    using namespace vlt::bl::IAppAccountContext_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IAppAccountContext_Proxy, IAppAccountContext_Stub>();
    return kTable;
}

const oxa::remoting::PSCreatorTable& AppAccountGroupContextPSDeclarations() {
    using namespace vlt::bl::IAppAccountGroupContext_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IAppAccountGroupContext_Proxy, IAppAccountGroupContext_Stub>();
    return kTable;
}

}  // namespace vlt::meta
