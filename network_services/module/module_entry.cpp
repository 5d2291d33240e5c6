// The two exports of libnetsvc. Everything else in the module is hidden, so the module
// keeps its own runtime and its own live-object counter.

#include "netsvc_class_table.h"
#include "oxa/rtl/module_counter.h"

extern "C" {

__attribute__((visibility("default"))) oxa::result_t oxaGetObjectFactory(oxa::IServiceLocator* locator,
                                                                          oxa::clsid_t clsid,
                                                                          oxa::IObjectFactory** out) {
  return network_services::GetModuleObjectFactory(locator, clsid, out);
}

__attribute__((visibility("default"))) std::int32_t oxaCanUnloadModule() { return oxa::ModuleCanUnloadResult(); }

}  // extern "C"
