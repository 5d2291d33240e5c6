// SchedulerMetaInfoDescriptors: publishes the descriptors of the scheduler's structures
// (the schedule kinds, the schedule descriptor and entry, the scheduler's settings) and
// of the framework's disk structures.
#pragma once

#include "oxa/serialization/core_descriptors.h"
#include "oxa/serialization/metainfo_registry_base.h"

namespace oxa {

class SchedulerMetaInfoDescriptors : public DescriptorProvider<SchedulerMetaInfoDescriptors> {
 public:
  using DescriptorProvider::DescriptorProvider;
  static types::range_t<SerObjDescriptorCell* const*> Descriptors() noexcept;
};

}  // namespace oxa
