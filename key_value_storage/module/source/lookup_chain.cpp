// The stop rule of the module's chain of class-id lookups.
#include "ostrin_class_tables.h"

namespace ostrin {

oxa::result_t AskLookups(const ClassIdLookupRow* rows, std::size_t count, oxa::IServiceLocator* locator,
                         oxa::clsid_t clsid, oxa::IObjectFactory** out) {
  if (!out) return oxa::eInvalidArgument;
  for (std::size_t i = 0; i < count; ++i) {
    const oxa::result_t r = rows[i].lookup(locator, clsid, out);
    if (r != oxa::eNotImplemented) return r;
  }
  *out = nullptr;
  return oxa::eNotImplemented;
}

}  // namespace ostrin
