// The persistent data of one service: a storage tree whose root node is the service's
// own, kept between runs. It offers the node operations of IStorage in the same slots;
// Flush (slot 15) commits the changes.
#pragma once

#include "oxa/istorage.h"

namespace oxa {

class IPersistentStorage : public IStorage {
 public:
  OXA_INTERFACE_ID(0x0eecd30au);

 protected:
  ~IPersistentStorage() = default;
};

}  // namespace oxa
