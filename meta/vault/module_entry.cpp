// The two exports of the vault metadata module (libvlt_meta). Everything else in the module
// is hidden, so the module keeps its own runtime and its own live-object counter.

#include "oxa/rtl/module_counter.h"
#include "vlt_meta_class_ids.h"

extern "C" {

__attribute__((visibility("default"))) oxa::result_t oxaGetObjectFactory(oxa::IServiceLocator* locator,
                                                                          oxa::clsid_t clsid,
                                                                          oxa::IObjectFactory** out) {
    return vlt::meta::GetModuleObjectFactory(locator, clsid, out);
}

__attribute__((visibility("default"))) std::int32_t oxaCanUnloadModule() { return oxa::ModuleCanUnloadResult(); }

}  // extern "C"
