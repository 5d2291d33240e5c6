// Turning a whole file into an "UPDS" stream and back, and telling whether a file is one.
// Results are read-only memory IO objects that own their bytes.
#pragma once

#include "oxa/iio.h"
#include "oxa/rtl/iobject.h"

namespace updater {

class IUpdatableStorageCompression : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x7e83a0a1u);

  // The expanded bytes of the "UPDS" stream in source (read from its start);
  // 0xa0420102 when source is not one.
  virtual oxa::result_t GetInflatedIO(oxa::IIO* source, oxa::IIO** out) = 0;
  // The "UPDS" stream of the bytes of source from its current position on.
  virtual oxa::result_t GetDeflatedIO(oxa::IIO* source, oxa::IIO** out) = 0;
  // 0 when source starts with a valid "UPDS" header, 1 otherwise; source is left at its start.
  virtual oxa::result_t IsDeflated(oxa::IIO* source) = 0;

 protected:
  ~IUpdatableStorageCompression() = default;
};

}  // namespace updater
