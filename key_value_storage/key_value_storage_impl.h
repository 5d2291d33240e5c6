// The key-value store: records in the table "storage" of one SQLite database, found by key
// (keyhash and key bytes) or by row id. Every operation holds the store's recursive lock;
// failures are traced under "kv_st\t" and returned as result codes.
#pragma once

#include <cstdint>

#include "data_storage/iindexed_key_value_storage.h"
#include "data_storage/iindexed_key_value_storage_enumerator.h"
#include "data_storage/itransaction.h"
#include "storage_database.h"
#include "oxa/rtl/object.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace data_storage {

class KeyValueStorageImpl : public IIndexedKeyValueStorage,
                            public ITransaction,
                            public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IIndexedKeyValueStorage, ITransaction>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit KeyValueStorageImpl(oxa::IServiceLocator* locator);
  ~KeyValueStorageImpl();

  // IIndexedKeyValueStorage
  oxa::result_t Insert(const byte_range_t& key, const byte_range_t& value, row_id_t& id) override;
  oxa::result_t Update(const byte_range_t& key, const byte_range_t& value) override;
  oxa::result_t UpdateById(row_id_t id, const byte_range_t& value) override;
  oxa::result_t Get(const byte_range_t& key, byte_vector_t& value, row_id_t& id) override;
  oxa::result_t GetById(row_id_t id, byte_vector_t& key, byte_vector_t& value) override;
  oxa::result_t Remove(const byte_range_t& key) override;
  oxa::result_t RemoveById(row_id_t id) override;
  oxa::result_t CreateEnumerator(IIndexedKeyValueStorageEnumerator** enumerator) override;
  oxa::result_t Vacuum() override;
  oxa::result_t Clear() override;

  // ITransaction
  oxa::result_t Begin() override;
  oxa::result_t Commit() override;
  oxa::result_t Rollback() override;

  // The database layer (opened by the factories).
  StorageDatabase& Database() noexcept { return m_database; }
  pthread_mutex_t& Lock() noexcept { return m_lock.native(); }

  // Steps of the enumerator, called with the store lock held; throw on failure.
  void ReadKeyById(row_id_t id, byte_vector_t& key);
  void ReadValueById(row_id_t id, byte_vector_t& value);

 private:
  enum StatementIndex : int {
    kInsert,
    kUpdateByKey,
    kUpdateById,
    kSelectByKey,
    kSelectById,
    kDeleteByKey,
    kDeleteById,
    kKeyById,
    kValueById,
    kBegin,
    kCommit,
    kRollback,
    kBeginImmediate,
    kStatementCount
  };

  safe_sqlite3::sqlite3_stmt* Statement(StatementIndex index);
  void BindKey(safe_sqlite3::sqlite3_stmt* statement, const byte_range_t& key);
  void BindBytes(safe_sqlite3::sqlite3_stmt* statement, int parameter, const byte_range_t& bytes);
  void BindId(safe_sqlite3::sqlite3_stmt* statement, int parameter, std::int64_t value);
  void CheckBind(int rc);
  void CheckChanges();
  void ReadById(StatementIndex index, row_id_t id, byte_vector_t& out);
  void RunTransactionStatement(StatementIndex index);
  oxa::result_t InsertLocked(const byte_range_t& key, const byte_range_t& value, row_id_t& id);
  oxa::result_t Fail() noexcept;

  StorageDatabase m_database;
  oxa::sync::RecursiveMutex m_lock;
  StatementHandle m_statements[kStatementCount];
};

using KeyValueStorageObject = oxa::Object<KeyValueStorageImpl, oxa::LocatorObjectFactory>;

// A new store object, not yet opened; a failed creation throws CheckResultFailedException
// with the factories' source file and line.
oxa::objptr_t<KeyValueStorageObject> NewStorage(oxa::IServiceLocator* locator, std::int32_t line);

// Copies a column's bytes into out (dropping its earlier content).
void ReadColumnBytes(safe_sqlite3::sqlite3_stmt* statement, int column, byte_vector_t& out);

}  // namespace data_storage
