// The chain of class-id lookups of libnetsvc. Each class family of the module offers one
// lookup (locator, class id, out factory) that serves its own ids and answers 0x80000043
// with a null factory for any other; the module asks them in the order of the table.
#pragma once

#include <cstddef>

#include "oxa/module_entry.h"

namespace network_services {

struct ClassIdLookup {
  const char* family;
  oxa::GetObjectFactoryFn lookup;
};

// The lookups in the order the module asks them.
const ClassIdLookup* ClassIdLookups(std::size_t* count) noexcept;

// Asks the lookups in turn and returns the first answer other than 0x80000043 unchanged;
// when none serves clsid, *out is null and the result is 0x80000043.
oxa::result_t GetModuleObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid,
                                     oxa::IObjectFactory** out) noexcept;

}  // namespace network_services
