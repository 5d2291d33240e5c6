// The storage file as other tools see it (schema, journal mode, permissions), opening
// failures and their codes, journal-mode switching, in-memory copies and waits on locks of
// another connection of the shared cache.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "data_storage/itransaction.h"
#include "key_value_storage/key_value_storage_impl.h"
#include "key_value_storage/storage_database.h"
#include "store_fixture.h"

namespace kv_test {
namespace {

using data_storage::byte_vector_t;
using data_storage::row_id_t;

class StorageDatabaseTest : public StoreFixture {};

TEST_F(StorageDatabaseTest, FileHasTheSchemaWalModeAndOwnerOnlyPermissions) {
  if (!HaveSqliteTool()) GTEST_SKIP() << "sqlite3 tool missing";
  const mode_t previous = ::umask(0);  // the permissions must not depend on the umask
  auto storage = Open();
  ::umask(previous);
  ASSERT_TRUE(storage);
  row_id_t id = 0;
  ASSERT_EQ(oxa::sOk, storage->Insert(Bytes("k"), Bytes("v"), id));

  // SQLite keeps the statement text from CREATE on and drops "IF NOT EXISTS".
  EXPECT_EQ(
      "CREATE TABLE storage (\t\t\tid INTEGER PRIMARY KEY ASC,\t\t\tkeyhash INTEGER,\t\t\tkeylob BLOB,"
      "\t\t\tvaluelob BLOB)\n"
      "CREATE INDEX storage_key ON storage (keyhash ASC)\n",
      Sqlite(path, "SELECT sql FROM sqlite_master ORDER BY type DESC;"));
  EXPECT_EQ("wal\n", Sqlite(path, "PRAGMA journal_mode;"));
  EXPECT_EQ(0600u, FileMode(path));
  EXPECT_EQ(0600u, FileMode(path + "-wal"));
  EXPECT_EQ(0600u, FileMode(path + "-shm"));
}

TEST_F(StorageDatabaseTest, OpenFailuresGiveTheirCodes) {
  // A missing folder: SQLite cannot open the file (14), traced before the failure.
  Open(folder.File("missing/store.kvdb"), oxa::eFail);
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tFailed to open DB: " + folder.File("missing/store.kvdb") +
                                        "; SQLite returned 14",
                                    300));
  EXPECT_EQ(1, Count(locator.tracer, "SQLite error: 14, ", 300));

  // Not a database: found while the schema is created.
  const std::string junk = folder.File("junk.kvdb");
  std::ofstream(junk) << std::string(4096, 'x');
  Open(junk, oxa::eBasesCorrupted);
}

TEST_F(StorageDatabaseTest, ReopeningKeepsTheRows) {
  row_id_t id = 0;
  {
    auto storage = Open();
    ASSERT_EQ(oxa::sOk, storage->Insert(Bytes("key"), Bytes("value"), id));
  }
  auto storage = Open();
  byte_vector_t value;
  row_id_t found = 0;
  ASSERT_EQ(oxa::sOk, storage->Get(Bytes("key"), value, found));
  EXPECT_EQ("value", Text(value));
  EXPECT_EQ(id, found);
}

TEST_F(StorageDatabaseTest, JournalModeFollowsChangesAndInMemoryCopies) {
  bool readOnly = true;
  {
    auto storage = Open();
    row_id_t id;
    ASSERT_EQ(oxa::sOk, storage->Insert(Bytes("a"), Bytes("1"), id));
  }
  ASSERT_EQ(oxa::sOk, manager->GetJournalMode(U16(path), readOnly));
  EXPECT_FALSE(readOnly);
  EXPECT_EQ(1, Count(locator.tracer, "is not read-only", 700));
  ASSERT_EQ(oxa::sOk, manager->ChangeJournalMode(U16(path), true));
  ASSERT_EQ(oxa::sOk, manager->GetJournalMode(U16(path), readOnly));
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tCurrent mode for \"" + path + "\" is read-only", 700));
  ASSERT_EQ(oxa::sOk, manager->ChangeJournalMode(U16(path), false));
  EXPECT_EQ(2, Count(locator.tracer, "kv_st\tChanging journal mode for storage \"" + path + "\"", 600));
  EXPECT_EQ(2, Count(locator.tracer, "kv_st\tJournal mode has been changed for \"" + path + "\"", 700));
  EXPECT_EQ(2, Count(locator.tracer, "kv_st\tGetting journal mode for storage \"" + path + "\"", 600));

  // The in-memory copy holds the file's rows, writes stay in memory, the file is left in
  // DELETE mode; the next Open sets WAL again.
  {
    oxa::objptr_t<data_storage::IIndexedKeyValueStorage> memory;
    ASSERT_EQ(oxa::sOk, factory->CreateStorageInMemory(U16(path), memory.receive_typed()));
    byte_vector_t value;
    row_id_t id;
    ASSERT_EQ(oxa::sOk, memory->Get(Bytes("a"), value, id));
    EXPECT_EQ("1", Text(value));
    ASSERT_EQ(oxa::sOk, memory->Insert(Bytes("b"), Bytes("2"), id));
  }
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tCreating storage in memory based on \"" + path + "\"", 600));
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tCreate in memory succeeded for base \"" + path + "\"", 700));
  ASSERT_EQ(oxa::sOk, manager->GetJournalMode(U16(path), readOnly));
  EXPECT_TRUE(readOnly);
  {
    auto storage = Open();
    byte_vector_t value;
    row_id_t id;
    EXPECT_EQ(oxa::eNotFound, storage->Get(Bytes("b"), value, id));
  }
  ASSERT_EQ(oxa::sOk, manager->GetJournalMode(U16(path), readOnly));
  EXPECT_FALSE(readOnly);
}

TEST_F(StorageDatabaseTest, MissingFilesAreNotCreatedByModeCallsOrInMemoryCopies) {
  const std::string missing = folder.File("none.kvdb");
  bool readOnly = false;
  EXPECT_EQ(oxa::eFail, manager->GetJournalMode(U16(missing), readOnly));
  EXPECT_EQ(oxa::eFail, manager->ChangeJournalMode(U16(missing), true));
  oxa::objptr_t<data_storage::IIndexedKeyValueStorage> memory;
  EXPECT_EQ(oxa::eFail, factory->CreateStorageInMemory(U16(missing), memory.receive_typed()));
  EXPECT_FALSE(memory);
  EXPECT_EQ(0xffffffffu, FileMode(missing));
}

TEST_F(StorageDatabaseTest, PathsThatSqliteWouldReadAsSpecialNamesOpenFiles) {
  // ":memory:" and a "file:" URI given as storage paths name files in the working folder.
  char previous[4096];
  ASSERT_TRUE(::getcwd(previous, sizeof(previous)));
  ASSERT_EQ(0, ::chdir(folder.path.c_str()));
  for (const std::string name : {":memory:", "file:store?mode=memory"}) {
    {
      auto storage = Open(name);
      ASSERT_TRUE(storage) << name;
      row_id_t id;
      EXPECT_EQ(oxa::sOk, storage->Insert(Bytes("k"), Bytes("v"), id));
    }
    EXPECT_EQ(0600u, FileMode(folder.File(name))) << name;
    auto again = Open(name);
    byte_vector_t value;
    row_id_t id;
    EXPECT_EQ(oxa::sOk, again->Get(Bytes("k"), value, id)) << name;
  }
  ASSERT_EQ(0, ::chdir(previous));
}

TEST_F(StorageDatabaseTest, PrepareCompilesOnlyTheFirstStatement) {
  auto storage = Open();
  auto* impl = static_cast<data_storage::KeyValueStorageImpl*>(storage.get());
  impl->Database().Execute("DELETE FROM storage; DROP TABLE storage");
  row_id_t id;
  EXPECT_EQ(oxa::sOk, storage->Insert(Bytes("still"), Bytes("there"), id));
}

// Two stores of one process on one file share the cache: a writer waits for the other
// store's transaction through the unlock notification and then goes on.
TEST_F(StorageDatabaseTest, SharedCacheWriterWaitsForTheOtherTransaction) {
  auto first = Open();
  auto second = Open();
  oxa::objptr_t<data_storage::ITransaction> transaction;
  ASSERT_EQ(oxa::sOk, first->QueryInterface(oxa::iid_of<data_storage::ITransaction>, transaction.receive()));
  ASSERT_EQ(oxa::sOk, transaction->Begin());
  row_id_t id;
  ASSERT_EQ(oxa::sOk, first->Insert(Bytes("a"), Bytes("1"), id));

  std::atomic<bool> done{false};
  oxa::result_t secondResult = oxa::eUnexpected;
  std::thread writer([&] {
    row_id_t other;
    secondResult = second->Insert(Bytes("a"), Bytes("2"), other);
    done = true;
  });
  // The writer cannot finish while the transaction is open; the pause only makes it
  // likely that it is waiting by then, the verdict does not depend on it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done);
  ASSERT_EQ(oxa::sOk, transaction->Commit());
  writer.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(oxa::eAlreadyExists, secondResult);
  byte_vector_t value;
  ASSERT_EQ(oxa::sOk, second->Get(Bytes("a"), value, id));
  EXPECT_EQ("1", Text(value));
}

TEST_F(StorageDatabaseTest, SharedCacheWaitEndsWithAResultCode) {
  const int previous = data_storage::WaitSettings::unlockWaitMs;
  data_storage::WaitSettings::unlockWaitMs = 100;
  auto first = Open();
  auto second = Open();
  oxa::objptr_t<data_storage::ITransaction> transaction;
  ASSERT_EQ(oxa::sOk, first->QueryInterface(oxa::iid_of<data_storage::ITransaction>, transaction.receive()));
  ASSERT_EQ(oxa::sOk, transaction->Begin());
  row_id_t id;
  ASSERT_EQ(oxa::sOk, first->Insert(Bytes("a"), Bytes("1"), id));
  EXPECT_EQ(oxa::eUnexpected, second->Insert(Bytes("b"), Bytes("2"), id));
  EXPECT_EQ(1, Count(locator.tracer, "SQLite step timeout", 300));
  ASSERT_EQ(oxa::sOk, transaction->Commit());
  // The failed store is usable afterwards.
  EXPECT_EQ(oxa::sOk, second->Insert(Bytes("b"), Bytes("2"), id));
  data_storage::WaitSettings::unlockWaitMs = previous;
}

}  // namespace
}  // namespace kv_test
