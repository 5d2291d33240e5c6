// The two exports of libprocwatch: the class factory of the process monitor, and whether
// the module may be unloaded.

#include "oxa/iobject_factory.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object.h"
#include "process_monitor/src/process_monitor.h"

extern "C" {

__attribute__((visibility("default"))) oxa::result_t oxaGetObjectFactory(oxa::IServiceLocator* locator,
                                                                          oxa::clsid_t clsid,
                                                                          oxa::IObjectFactory** out) {
  if (!out) return oxa::eInvalidArgument;
  *out = nullptr;
  if (clsid != app_ctrl::kProcessMonitorClassId) return oxa::eNotImplemented;
  return oxa::CreateClassFactory<vlt::ProcessMonitor>(locator, oxa::iid_of<oxa::IObjectFactory>,
                                                      reinterpret_cast<void**>(out));
}

__attribute__((visibility("default"))) std::int32_t oxaCanUnloadModule() { return oxa::ModuleCanUnloadResult(); }

}  // extern "C"
