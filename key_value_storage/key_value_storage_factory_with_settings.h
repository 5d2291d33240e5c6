// Opens key-value stores by storage name under a configured storages root (created, owner
// only, when missing). The protected kind also makes the root owned by the process's user
// and group and limits it to the owner before it opens a storage.
#pragma once

#include <cstdint>

#include "data_storage/iindexed_key_value_storage_factory.h"
#include "data_storage/iindexed_key_value_storage_factory_constructor.h"
#include "data_storage/iindexed_key_value_storage_factory_settings.h"
#include "oxa/rtl/object.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace data_storage {

class KeyValueStorageFactoryWithSettings : public IIndexedKeyValueStorageFactory,
                                           public IIndexedKeyValueStorageFactoryConstructor,
                                           public IIndexedKeyValueStorageFactorySettings,
                                           public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IIndexedKeyValueStorageFactory, IIndexedKeyValueStorageFactoryConstructor,
                                         IIndexedKeyValueStorageFactorySettings>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit KeyValueStorageFactoryWithSettings(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}

  oxa::result_t CreateStorage(const oxa::string16_t& name, IIndexedKeyValueStorage** storage) override;
  oxa::result_t DeleteStorage(const oxa::string16_t& name) override;
  oxa::result_t Construct(const IndexedKeyValueStorageFactorySettings& settings) override;
  oxa::result_t SetSettings(const IndexedKeyValueStorageFactorySettings& settings) override;
  oxa::result_t GetSettings(IndexedKeyValueStorageFactorySettings& settings) override;

 protected:
  // CreateStorage by name; protect runs on the root before the storage is opened.
  oxa::result_t CreateNamedStorage(const oxa::string16_t& name, IIndexedKeyValueStorage** storage, bool protect,
                                   std::int32_t creationLine);
  // The storage's file path; creates a missing root when createRoot is set. A name with a
  // ".." component, or an absolute name under an empty root, throws
  // InvalidArgumentException (0x80000046).
  oxa::string16_t BuildStoragePath(const oxa::string16_t& name, bool createRoot);
  // chown of the root to the process's user and group, chmod 0700.
  void ProtectStoragesRoot();

 private:
  oxa::result_t StoreSettings(const char* what, const IndexedKeyValueStorageFactorySettings& settings);

  oxa::sync::RecursiveMutex m_mutex;
  IndexedKeyValueStorageFactorySettings m_settings;
};

class ProtectedKeyValueStorageFactoryWithSettings : public KeyValueStorageFactoryWithSettings {
 public:
  explicit ProtectedKeyValueStorageFactoryWithSettings(oxa::IServiceLocator* locator)
      : KeyValueStorageFactoryWithSettings(locator) {}
  oxa::result_t CreateStorage(const oxa::string16_t& name, IIndexedKeyValueStorage** storage) override;
};

}  // namespace data_storage
