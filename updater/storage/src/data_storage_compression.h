// The compression service of the updater storage: whole files into and out of "UPDS"
// streams. The storage's public classes inherit it as their first base and supply the
// IObject operations, answering its interface id (and id 0) with this view.
#pragma once

#include "oxa/rtl/service_strategy.h"
#include "wyr_tools/iupdatable_storage_compression.h"

namespace storage {

class DataStorageCompressionImpl : public updater::IUpdatableStorageCompression,
                                   public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  // Failures are traced at level 300 and answered with their code: the code a
  // result-code exception carries, 0x80000041 for an allocation failure.
  oxa::result_t GetInflatedIO(oxa::IIO* source, oxa::IIO** out) override;
  oxa::result_t GetDeflatedIO(oxa::IIO* source, oxa::IIO** out) override;
  oxa::result_t IsDeflated(oxa::IIO* source) override;

 protected:
  explicit DataStorageCompressionImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}
  ~DataStorageCompressionImpl() = default;
};

}  // namespace storage
