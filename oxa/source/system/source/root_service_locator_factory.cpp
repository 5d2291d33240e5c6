#include "root_service_locator_factory.h"

namespace oxa::services {

result_t RootServiceLocatorFactory::CreateInstance(IServiceLocator* parent, iid_t iid, void** out) {
  if (!out) return eInvalidArgument;
  RootServiceLocatorObject* locator = nullptr;
  result_t r = CreateObject(parent, &locator);
  if (r < 0) return r;
  // From here the handle owns the locator; a failure below shuts it down and frees it.
  auto created = objptr_t<RootServiceLocatorObject>::adopt(locator);

  using HandleObject = Object<RootServiceLocatorHandle, SimpleObjectFactory>;
  HandleObject* handle = nullptr;
  r = HandleObject::Create(parent, &handle, locator);
  if (r < 0) return r;
  created.reset();
  r = handle->QueryInterface(iid, out);
  handle->Release();
  return r;
}

}  // namespace oxa::services
