// Opens, copies into memory, deletes and switches the journal mode of key-value stores
// given by full file path. Holds no state; every storage it hands out is a new object.
#pragma once

#include "data_storage/ikey_value_storage_factory.h"
#include "data_storage/ikey_value_storage_manager.h"
#include "oxa/rtl/object.h"

namespace data_storage {

class KeyValueStorageFactoryImpl : public IKeyValueStorageFactory,
                                   public IKeyValueStorageManager,
                                   public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IKeyValueStorageFactory, IKeyValueStorageManager>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit KeyValueStorageFactoryImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}

  oxa::result_t CreateStorage(const oxa::string16_t& path, IIndexedKeyValueStorage** storage) override;
  oxa::result_t CreateStorageInMemory(const oxa::string16_t& path, IIndexedKeyValueStorage** storage) override;
  oxa::result_t DeleteStorage(const oxa::string16_t& path) override;
  oxa::result_t ChangeJournalMode(const oxa::string16_t& path, bool readOnly) override;
  oxa::result_t GetJournalMode(const oxa::string16_t& path, bool& readOnly) override;
};

}  // namespace data_storage
