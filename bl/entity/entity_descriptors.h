// The serialization descriptors of every entity and validation value, by which the values
// cross processes and are written into storage trees. Each type's descriptor is
// oxa::GetSerDescriptor<T>() (declared beside the type, defined in entity_descriptors.cpp);
// the serialization ids, names, field names and field order are the remote and stored form.
#pragma once

#include "bl/entity/account_entities.h"
#include "bl/entity/identity_entities.h"
#include "bl/entity/secure_memo_entities.h"
#include "bl/entity/selection.h"
#include "bl/entity/validation_entities.h"
#include "oxa/rtl/ser_obj_descriptor.h"

namespace vlt::bl::entity {

// The 36 descriptors in the order in which the vault's descriptor registry registers them
// (validation results, secure memo, account and identity values, the selection, and the field
// policy last), ended by null.
const oxa::SerObjDescriptor* const* EntityDescriptors() noexcept;

}  // namespace vlt::bl::entity
