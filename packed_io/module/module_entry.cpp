// The two exports of libunsqueeze: the class factory of the packed IO factory, and whether
// the module may be unloaded.

#include "oxa/iobject_factory.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object.h"
#include "packed_io/src/factory_impl.h"

extern "C" {

__attribute__((visibility("default"))) oxa::result_t oxaGetObjectFactory(oxa::IServiceLocator* locator,
                                                                          oxa::clsid_t clsid,
                                                                          oxa::IObjectFactory** out) {
  if (!out) return oxa::eInvalidArgument;
  *out = nullptr;
  if (clsid != packed_io::kPackedIoFactoryClassId) return oxa::eNotImplemented;
  return oxa::CreateClassFactory<packed_io::FactoryImpl>(locator, oxa::iid_of<oxa::IObjectFactory>,
                                                         reinterpret_cast<void**>(out));
}

__attribute__((visibility("default"))) std::int32_t oxaCanUnloadModule() { return oxa::ModuleCanUnloadResult(); }

}  // extern "C"
