// The class-id tables of the core services module. Each table dispatches the class ids
// of one group of classes to the makers of their class factories, always asking for
// IObjectFactory; an id of none of its classes sets *out to null and gives 0x80000043.
// GetModuleObjectFactory consults them in a fixed order: serialization, core services,
// the module's proxy/stub table, the root service locator.
#pragma once

#include "oxa/iobject_factory.h"

namespace oxa::services {

using ClassIdTable = result_t (*)(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out);

result_t GetSerializationObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out);
result_t GetCoreServicesObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out);
result_t GetRemotingObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out);
result_t GetRootLocatorObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out);

// The chain behind the module's oxaGetObjectFactory: the first table whose answer is not
// 0x80000043 decides.
result_t GetModuleObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out);

}  // namespace oxa::services
