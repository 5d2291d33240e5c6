// Opening and creating JSON documents, with writing on the last release.
#pragma once

#include "oxa/iio.h"
#include "oxa/istorage.h"
#include "oxa/json_storage_settings.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

class IJsonStorageFactory2 : public IObject {
 public:
  OXA_INTERFACE_ID(0xfa2d0570u);

  // As IJsonStorageFactory; with writeOnRelease the last release of the document writes
  // it when it was modified.
  virtual result_t CreateJsonStorage(IIO* io, const JsonStorageSettings* settings, bool writeOnRelease,
                                     IStorage** storage) = 0;
  virtual result_t OpenJsonStorage(IIO* io, bool readOnly, const JsonStorageSettings* settings,
                                   bool writeOnRelease, IStorage** storage) = 0;

 protected:
  ~IJsonStorageFactory2() = default;
};

}  // namespace oxa
