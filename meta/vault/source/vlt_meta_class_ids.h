// The class ids that the vault metadata module (libvlt_meta) serves, and its class-id
// lookup behind oxaGetObjectFactory.
#pragma once

#include "oxa/iobject_factory.h"

namespace vlt::meta {

// The descriptors object: the descriptors of the vault's structures by serialization id.
inline constexpr oxa::clsid_t kClsidVltBlMetaInfoDescriptors = 0x056c6d90u;
// The proxy/stub factories of the vault interfaces.
inline constexpr oxa::clsid_t kClsidVltBlMetaInfoProxyStubFactories = 0x5e05de04u;

// For a class id that the module serves: a new class factory queried for IObjectFactory.
// For any other: a null factory and 0x80000043.
oxa::result_t GetModuleObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out);

}  // namespace vlt::meta
