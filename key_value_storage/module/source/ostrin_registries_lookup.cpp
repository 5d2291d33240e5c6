// The module's own class-id lookup: its descriptor registry and its proxy/stub registry.
#include "ostrin/ostrin_descriptors.h"
#include "ostrin/ostrin_remoting.h"
#include "ostrin_class_tables.h"
#include "ostrin_meta_info_descriptors.h"
#include "ostrin_ps_factory_registry.h"
#include "oxa/rtl/object.h"

namespace ostrin {

namespace {
template <class T>
oxa::result_t MakeFactory(oxa::IServiceLocator* locator, oxa::IObjectFactory** out) noexcept {
  return oxa::CreateClassFactory<T>(locator, oxa::iid_of<oxa::IObjectFactory>, reinterpret_cast<void**>(out));
}
}  // namespace

oxa::result_t GetOwnRegistriesObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid,
                                            oxa::IObjectFactory** out) {
  switch (clsid) {
    case kClsidOstrinMetaInfoDescriptors:
      return MakeFactory<OstrinMetaInfoDescriptors>(locator, out);
    case kClsidOstrinPSFactoryRegistry:
      return MakeFactory<OstrinPSFactoryRegistry>(locator, out);
    default:
      *out = nullptr;
      return oxa::eNotImplemented;
  }
}

}  // namespace ostrin
