// Walks the rows of one store by id with its own cursor "SELECT rowid FROM storage" on the
// store's connection; keeps its store alive and takes the store's lock for every step.
#pragma once

#include "data_storage/iindexed_key_value_storage_enumerator.h"
#include "storage_database.h"
#include "oxa/rtl/object.h"

namespace data_storage {

class KeyValueStorageImpl;

class KeyValueStorageEnumeratorImpl : public IIndexedKeyValueStorageEnumerator,
                                      public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IIndexedKeyValueStorageEnumerator>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit KeyValueStorageEnumeratorImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}
  ~KeyValueStorageEnumeratorImpl();

  // Binds the enumerator to its store and prepares the cursor; throws on failure. Called
  // with the store's lock held.
  void Init(KeyValueStorageImpl* store);

  oxa::result_t GetKey(byte_vector_t& key) override;
  oxa::result_t GetValue(byte_vector_t& value) override;
  oxa::result_t GetId(row_id_t& id) override;
  oxa::result_t MoveNext() override;
  oxa::result_t Reset() override;

 private:
  oxa::result_t Fail() noexcept;

  oxa::objptr_t<IIndexedKeyValueStorage> m_storeReference;
  KeyValueStorageImpl* m_store = nullptr;
  row_id_t m_currentId = 0;
  StatementHandle m_cursor;
};

using KeyValueStorageEnumeratorObject = oxa::Object<KeyValueStorageEnumeratorImpl, oxa::LocatorObjectFactory>;

}  // namespace data_storage
