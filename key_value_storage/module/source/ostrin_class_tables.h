// The class-id lookups behind the services module's oxaGetObjectFactory. Each lookup
// takes (locator, class id, out factory): for a class id it serves it makes a new class
// factory and queries it for IObjectFactory; for any other class id it sets the out
// pointer to null and answers 0x80000043.
#pragma once

#include <cstddef>

#include "oxa/iobject_factory.h"

namespace ostrin {

using ClassIdLookup = oxa::result_t (*)(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out);

struct ClassIdLookupRow {
  const char* component;
  ClassIdLookup lookup;
  // False while the component is not part of the system yet: its lookup answers
  // 0x80000043 with a null factory for every class id.
  bool built;
};

// The 24 lookups in the order the module asks them.
inline constexpr std::size_t kClassIdLookupCount = 24;
const ClassIdLookupRow* ClassIdLookups() noexcept;

// The module's own lookup: OstrinMetaInfoDescriptors and OstrinPSFactoryRegistry.
oxa::result_t GetOwnRegistriesObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid,
                                            oxa::IObjectFactory** out);

// Asks rows[0..count) in order, handing each the caller's arguments unchanged; the first
// answer other than 0x80000043 (success or any failure) ends the search and is returned as
// it is, with *out as that lookup left it. When all decline, *out is null and the answer is
// 0x80000043. A null out gives 0x80000046.
oxa::result_t AskLookups(const ClassIdLookupRow* rows, std::size_t count, oxa::IServiceLocator* locator,
                         oxa::clsid_t clsid, oxa::IObjectFactory** out);

// The chain behind oxaGetObjectFactory: AskLookups over ClassIdLookups().
oxa::result_t GetModuleObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out);

}  // namespace ostrin
