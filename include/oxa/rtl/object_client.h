// Query helpers that throw: a service from a locator, an interface from an object.
#pragma once

#include "oxa/iservice_locator.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

namespace detail {
// The file recorded by the exceptions of the helpers below.
inline constexpr const char* kObjectClientFile = "oxa/rtl/object_client.h";
inline constexpr std::int32_t kGetInterfaceLine = 110;
inline constexpr const char* kQueryInterfaceCastFile = "query_interface_cast";
inline constexpr std::int32_t kQueryInterfaceCastLine = 55;
}  // namespace detail

// The service of the locator that implements iid (any class). A negative result throws
// GetInterfaceException carrying the id and the code; a null locator counts as
// 0x80000046 (invalid argument).
inline objptr_t<IObject> GetInterface(IServiceLocator* locator, iid_t iid) {
  objptr_t<IObject> service;
  const result_t r = locator ? locator->GetInterface(iid, 0, service.receive()) : eInvalidArgument;
  if (r < 0) throw GetInterfaceException(iid, detail::kObjectClientFile, detail::kGetInterfaceLine, r);
  return service;
}

template <class I>
objptr_t<I> GetInterface(IServiceLocator* locator) {
  objptr_t<I> service;
  const result_t r = locator ? locator->GetInterface(iid_of<I>, 0, service.receive()) : eInvalidArgument;
  if (r < 0)
    throw GetInterfaceException(iid_of<I>, detail::kObjectClientFile, detail::kGetInterfaceLine, r);
  return service;
}

// I of the object p: null for a null p; an object that does not answer the id of I throws
// BadQueryInterfaceException.
template <class I>
objptr_t<I> query_interface_cast(IObject* p) {
  objptr_t<I> result;
  if (!p) return result;
  const result_t r = p->QueryInterface(iid_of<I>, result.receive());
  if (r < 0)
    throw BadQueryInterfaceException(iid_of<I>, detail::kQueryInterfaceCastFile,
                                     detail::kQueryInterfaceCastLine);
  return result;
}

}  // namespace oxa
