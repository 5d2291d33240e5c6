// The factory of JSON documents over IO objects.
#pragma once

#include "oxa/ijson_storage_factory.h"
#include "oxa/ijson_storage_factory2.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa::services {

class JsonStorageFactory : public IJsonStorageFactory,
                           public IJsonStorageFactory2,
                           public ObjectRootEx<AllocatorLocatorStrategy> {
 public:
  using interfaces = interface_list<IJsonStorageFactory, IJsonStorageFactory2>;
  using creation_policy = LocatorObjectFactory;

  explicit JsonStorageFactory(IServiceLocator* locator) : ObjectRootEx<AllocatorLocatorStrategy>(locator) {}

  result_t CreateJsonStorage(IIO* io, const JsonStorageSettings* settings, IStorage** storage) override;
  result_t OpenJsonStorage(IIO* io, bool readOnly, const JsonStorageSettings* settings,
                           IStorage** storage) override;
  result_t CreateJsonStorage(IIO* io, const JsonStorageSettings* settings, bool writeOnRelease,
                             IStorage** storage) override;
  result_t OpenJsonStorage(IIO* io, bool readOnly, const JsonStorageSettings* settings, bool writeOnRelease,
                           IStorage** storage) override;
};

}  // namespace oxa::services
