#include "database_ps.h"

#include "vault_ps_common.h"

namespace vlt::meta {

const oxa::remoting::PSCreatorTable& DatabasePSDeclarations() {
    using namespace vlt::bl::IDatabase_PSDeclarations;
    return PSDeclarationsOf<IDatabase_Proxy, IDatabase_Stub>();
}

}  // namespace vlt::meta
