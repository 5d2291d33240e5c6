// The two entry points every framework module exports, as a host looks them up by name
// after opening the module with the dynamic loader.
#pragma once

#include <cstdint>

#include "oxa/iobject_factory.h"

namespace oxa {

// oxaGetObjectFactory (locator or null, class id, out factory): 0 and one reference to the
// class factory of clsid in *out; 0x80000043 and a null *out for a class id the module
// does not serve. The locator only serves to report a failure to make the factory.
using GetObjectFactoryFn = result_t (*)(IServiceLocator* locator, clsid_t clsid,
                                        IObjectFactory** out);
// oxaCanUnloadModule (): 0 when no object of the module is alive, 1 otherwise.
using CanUnloadModuleFn = std::int32_t (*)();

inline constexpr char kGetObjectFactoryName[] = "oxaGetObjectFactory";
inline constexpr char kCanUnloadModuleName[] = "oxaCanUnloadModule";

}  // namespace oxa
