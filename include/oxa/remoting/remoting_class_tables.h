// The class-id tables of the remoting layer: each makes the class factory of a class id
// it serves (queried for IObjectFactory) and answers 0x80000043 with a null out for any
// other id.
#pragma once

#include "oxa/iobject_factory.h"
#include "oxa/iservice_locator.h"

namespace oxa::remoting {

inline constexpr clsid_t kClsidOxaRemoteMetaInfoDescriptors = 0x7642a319u;
inline constexpr clsid_t kClsidConnectionFactory = 0x176e6a5fu;
inline constexpr clsid_t kClsidServerFactory = 0x6549a8a5u;

// The remoting classes: connection factory, ORPC server factory, connection, stub
// registry factory, stand-alone proxy/stub factory registry and the three transport
// providers.
result_t GetObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) noexcept;

// The descriptors object of the remoting settings structures (0x7642a319).
result_t GetMetaInfoObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) noexcept;

}  // namespace oxa::remoting
