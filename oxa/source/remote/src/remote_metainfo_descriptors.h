// OxaRemoteMetaInfoDescriptors: publishes the descriptors of the remoting settings and
// connection-information structures.
#pragma once

#include "oxa/serialization/metainfo_registry_base.h"
#include "oxa/rtl/range.h"

class OxaRemoteMetaInfoDescriptors : public oxa::DescriptorProvider<OxaRemoteMetaInfoDescriptors> {
 public:
  using DescriptorProvider::DescriptorProvider;
  static oxa::types::range_t<oxa::SerObjDescriptorCell* const*> Descriptors() noexcept;
};
