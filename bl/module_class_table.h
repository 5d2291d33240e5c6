// The vault module's table of creatable classes, behind libvlt's oxaGetObjectFactory.
//
// Each row names a class id and the maker of its class factory: a new generic factory of
// the class (nothing is cached), queried for oxa::IObjectFactory. A row whose class is not
// part of the system yet has no maker; its id, like any id outside the table, gives
// 0x80000043 and a null factory. A class that joins the module gets its maker in its row.
#pragma once

#include <cstddef>

#include "oxa/iobject_factory.h"

namespace vlt::bl {

// Makes a new class factory and queries it for iid into *out (oxa::CreateClassFactory).
using ClassFactoryMaker = oxa::result_t (*)(oxa::IServiceLocator* locator, oxa::iid_t iid, void** out);

struct ModuleClassRow {
    oxa::clsid_t clsid;
    const char* name;
    // Null while the class is not built.
    ClassFactoryMaker makeFactory;
};

inline constexpr std::size_t kModuleClassCount = 10;
const ModuleClassRow* ModuleClasses() noexcept;

// The factory of clsid with the only reference in *out, and the maker's code. An id
// outside the table or of a class not built yet: *out null and 0x80000043. A null out
// gives 0x80000046. A failure to make the factory is traced through the locator's tracer
// ("Exception during object construction: ") and its code returned, *out untouched.
oxa::result_t GetModuleObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out);

}  // namespace vlt::bl
