// The source of the 64-bit numbers of one remoting connection: call numbers and the
// handles of exported objects come from the same generator, so no number is used twice
// on one connection.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa::remoting {

class ISequenceGenerator : public IObject {
 public:
  OXA_INTERFACE_ID(0x18d508ceu);
  // Advances the counter by 1 and stores the new value. A null out gives 0x80000046.
  virtual result_t Next(std::uint64_t* out) = 0;

 protected:
  ~ISequenceGenerator() = default;
};

}  // namespace oxa::remoting
