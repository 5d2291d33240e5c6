// The services module's descriptor registry object: a descriptor provider that registers
// the module's 18 registered descriptors in their fixed order when it is built.
#pragma once

#include "oxa/serialization/metainfo_registry_base.h"

namespace ostrin {

class OstrinMetaInfoDescriptors : public oxa::DescriptorProvider<OstrinMetaInfoDescriptors> {
 public:
  using DescriptorProvider::DescriptorProvider;
  static oxa::types::range_t<oxa::SerObjDescriptorCell* const*> Descriptors() noexcept;
};

}  // namespace ostrin
