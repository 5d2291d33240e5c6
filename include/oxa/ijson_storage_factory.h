// Opening and creating JSON documents as storage trees.
#pragma once

#include "oxa/iio.h"
#include "oxa/istorage.h"
#include "oxa/json_storage_settings.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

// services::JsonStorageFactory.
inline constexpr clsid_t kClsidJsonStorageFactory = 0x0d08a85cu;

class IJsonStorageFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0x2d52630au);

  // A new empty document written to io (not read); settings may be null (defaults).
  virtual result_t CreateJsonStorage(IIO* io, const JsonStorageSettings* settings, IStorage** storage) = 0;
  // A document read from io; readOnly keeps no output (Flush then fails with 0x8000006a).
  virtual result_t OpenJsonStorage(IIO* io, bool readOnly, const JsonStorageSettings* settings,
                                   IStorage** storage) = 0;

 protected:
  ~IJsonStorageFactory() = default;
};

}  // namespace oxa
