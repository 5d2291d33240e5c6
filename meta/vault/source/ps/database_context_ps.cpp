#include "database_context_ps.h"

#include "vault_ps_common.h"

namespace vlt::meta {

const oxa::remoting::PSCreatorTable& ContextTransactionPSDeclarations() {
    using namespace vlt::bl::IContextTransaction_PSDeclarations;
    return PSDeclarationsOf<IContextTransaction_Proxy, IContextTransaction_Stub>();
}

const oxa::remoting::PSCreatorTable& SearchContextPSDeclarations() {
    using namespace vlt::bl::ISearchContext_PSDeclarations;
    return PSDeclarationsOf<ISearchContext_Proxy, ISearchContext_Stub>();
}

const oxa::remoting::PSCreatorTable& DatabaseContextPSDeclarations() {
    using namespace vlt::bl::IDatabaseContext_PSDeclarations;
    return PSDeclarationsOf<IDatabaseContext_Proxy, IDatabaseContext_Stub>();
}

}  // namespace vlt::meta
