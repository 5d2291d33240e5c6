#include "json_storage_factory.h"

#include "json_storage.h"
#include "oxa/serialization/serialization_class_factories.h"

namespace oxa::services {

result_t JsonStorageFactory::CreateJsonStorage(IIO* io, const JsonStorageSettings* settings, IStorage** storage) {
  return CreateJsonStorage(io, settings, false, storage);
}

result_t JsonStorageFactory::OpenJsonStorage(IIO* io, bool readOnly, const JsonStorageSettings* settings,
                                             IStorage** storage) {
  return OpenJsonStorage(io, readOnly, settings, false, storage);
}

result_t JsonStorageFactory::CreateJsonStorage(IIO* io, const JsonStorageSettings* settings, bool writeOnRelease,
                                               IStorage** storage) {
  if (!storage || !io) return eInvalidArgument;
  *storage = nullptr;
  Object<JsonStorageRoot, SimpleObjectFactory>* root = nullptr;
  const result_t r = Object<JsonStorageRoot, SimpleObjectFactory>::Create(GetServiceLocator(), &root);
  if (r < 0) return r;
  root->Init(io, settings, writeOnRelease);
  root->MarkModified();
  *storage = root;
  return sOk;
}

result_t JsonStorageFactory::OpenJsonStorage(IIO* io, bool readOnly, const JsonStorageSettings* settings,
                                             bool writeOnRelease, IStorage** storage) {
  if (!storage || !io) return eInvalidArgument;
  *storage = nullptr;
  Object<JsonStorageRoot, SimpleObjectFactory>* root = nullptr;
  result_t r = Object<JsonStorageRoot, SimpleObjectFactory>::Create(GetServiceLocator(), &root);
  if (r < 0) return r;
  root->Init(readOnly ? nullptr : io, settings, writeOnRelease && !readOnly);
  r = root->Load(io);
  if (r < 0) {
    root->Release();
    return r;
  }
  *storage = root;
  return sOk;
}

result_t GetJsonStorageClassFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) {
  if (clsid != kClsidJsonStorageFactory) {
    *out = nullptr;
    return eNotImplemented;
  }
  return CreateClassFactory<JsonStorageFactory>(locator, iid_of<IObjectFactory>, reinterpret_cast<void**>(out));
}

}  // namespace oxa::services
