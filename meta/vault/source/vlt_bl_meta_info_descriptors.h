// The vault metadata module's descriptors object: a descriptor registry that holds the
// descriptors of the vault's business-logic structures (entities, validation results, the
// field policy and the call results) and answers lookups by serialization id.
#pragma once

#include "oxa/serialization/metainfo_registry_base.h"

namespace vlt::meta {

class VltBlMetaInfoDescriptors : public oxa::DescriptorProvider<VltBlMetaInfoDescriptors> {
public:
    using DescriptorProvider::DescriptorProvider;
    // The 39 descriptor cells in the order in which they are registered.
    static oxa::types::range_t<oxa::SerObjDescriptorCell* const*> Descriptors() noexcept;
};

}  // namespace vlt::meta
