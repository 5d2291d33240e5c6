#include "vlt_bl_meta_info_proxy_stub_factories.h"

#include "ps/vault_ps_common.h"

namespace vlt::meta {

VltBlMetaInfoProxyStubFactories::VltBlMetaInfoProxyStubFactories(oxa::IServiceLocator* locator)
    : PSFactoryRegistryBase(locator) {}

oxa::result_t VltBlMetaInfoProxyStubFactories::FinishConstruction() {
    oxa::result_t r = InitLock();
    if (r < 0) return r;
    for (const VaultPSRow& row : VaultPSTable()) {
        r = RegisterCreator(row.iid, row.creator);
        if (r < 0) return r;
    }
    return oxa::sOk;
}

}  // namespace vlt::meta
