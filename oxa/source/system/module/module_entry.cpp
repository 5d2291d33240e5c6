// The two exports of the framework core services module. Everything else in the module
// is hidden, so each module keeps its own runtime and live-object counter.

#include "../source/class_id_tables.h"
#include "oxa/rtl/module_counter.h"

extern "C" {

__attribute__((visibility("default"))) oxa::result_t oxaGetObjectFactory(
    oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out) {
  return oxa::services::GetModuleObjectFactory(locator, clsid, out);
}

__attribute__((visibility("default"))) std::int32_t oxaCanUnloadModule() {
  return oxa::ModuleCanUnloadResult();
}

}  // extern "C"
