#include "vlt_meta_class_ids.h"

#include "oxa/rtl/object.h"
#include "vlt_bl_meta_info_descriptors.h"
#include "vlt_bl_meta_info_proxy_stub_factories.h"

namespace vlt::meta {

oxa::result_t GetModuleObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out) {
    if (!out) return oxa::eInvalidArgument;
    if (clsid == kClsidVltBlMetaInfoDescriptors)
        return oxa::CreateClassFactory<VltBlMetaInfoDescriptors>(locator, oxa::iid_of<oxa::IObjectFactory>,
                                                                 reinterpret_cast<void**>(out));
    if (clsid == kClsidVltBlMetaInfoProxyStubFactories)
        return oxa::CreateClassFactory<VltBlMetaInfoProxyStubFactories>(locator, oxa::iid_of<oxa::IObjectFactory>,
                                                                        reinterpret_cast<void**>(out));
    *out = nullptr;
    return oxa::eNotImplemented;
}

}  // namespace vlt::meta
