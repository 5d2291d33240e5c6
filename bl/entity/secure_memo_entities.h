// The entity values of the secure memo family. A null parentGroupGuid stands for the root
// memo group.
#pragma once

#include "oxa/rtl/guid.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/rtl/string.h"

namespace vlt::bl::entity {

struct SecureMemoEntity {
    oxa::guid_t guid;
    oxa::string16_t name;
    // The memo's body (a secret: the records keep it encrypted).
    oxa::string16_t content;
    oxa::guid_t parentGroupGuid;
};

struct SecureMemoGroupEntity {
    oxa::guid_t guid;
    oxa::string16_t name;
};

}  // namespace vlt::bl::entity

OXA_SER_DECLARE(vlt::bl::entity::SecureMemoEntity, 0xc48400f5u);
OXA_SER_DECLARE(vlt::bl::entity::SecureMemoGroupEntity, 0x0f0731aeu);
