// The two providers of the core services' descriptors.
#pragma once

#include "oxa/serialization/core_descriptors.h"
#include "oxa/serialization/metainfo_registry_base.h"

namespace oxa {

class OxaServicesMetaInfoDescriptors : public DescriptorProvider<OxaServicesMetaInfoDescriptors> {
 public:
  using DescriptorProvider::DescriptorProvider;
  static types::range_t<SerObjDescriptorCell* const*> Descriptors() noexcept;
};

class ThreadManagerMetaInfoDescriptors : public DescriptorProvider<ThreadManagerMetaInfoDescriptors> {
 public:
  using DescriptorProvider::DescriptorProvider;
  static types::range_t<SerObjDescriptorCell* const*> Descriptors() noexcept;
};

}  // namespace oxa
