// Copies the values and child nodes of one storage node into another, through the node
// interface only, so that it works between any two kinds of storage tree.
#pragma once

#include "oxa/istorage.h"

namespace oxa::services {

// Values are read with an empty variant (each storage's own choice of kind for its text)
// and set under the same names; children are created under their names and copied
// recursively. The node's own unnamed text is not copied. The first failure is returned;
// what was copied until then stays in target.
result_t CopyStorageTree(IStorage* source, IStorage* target);

}  // namespace oxa::services
