#include "secure_memo_context_ps.h"

#include "vault_ps_common.h"

namespace vlt::meta {

const oxa::remoting::PSCreatorTable& SecureMemoContextPSDeclarations() {
    using namespace vlt::bl::ISecureMemoContext_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<ISecureMemoContext_Proxy, ISecureMemoContext_Stub>();
    return kTable;
}

const oxa::remoting::PSCreatorTable& SecureMemoGroupContextPSDeclarations() {
    using namespace vlt::bl::ISecureMemoGroupContext_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<ISecureMemoGroupContext_Proxy, ISecureMemoGroupContext_Stub>();
    return kTable;
}

}  // namespace vlt::meta
