// Two processes on one store file: inserts of the same keys never make duplicates and lose
// nothing; a write lock held by the other process past the busy timeout ends the insert
// with a result code, and the store works again once the lock is gone.
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "data_storage/itransaction.h"
#include "key_value_storage/storage_database.h"
#include "store_fixture.h"

namespace kv_test {
namespace {

using data_storage::row_id_t;

constexpr int kKeys = 2000;

std::string Key(int i) { return "key-" + std::to_string(i); }

// Inserts every key once, in ascending or descending order (both processes walk the keys
// in the same order, so that they meet on as many keys as possible). Returns the number of inserts
// that wrote, or -1 when any insert ended with a code other than 0 or "already exists".
int InsertAll(data_storage::IIndexedKeyValueStorage& storage, bool ascending) {
  int written = 0;
  for (int n = 0; n < kKeys; ++n) {
    const int i = ascending ? n : kKeys - 1 - n;
    row_id_t id = 0;
    const oxa::result_t r = storage.Insert(Bytes(Key(i)), Bytes("from " + std::to_string(::getpid())), id);
    if (r == oxa::sOk)
      ++written;
    else if (r != oxa::eAlreadyExists)
      return -1;
  }
  return written;
}

class TwoProcessTest : public StoreFixture {};

TEST_F(TwoProcessTest, SameKeysFromTwoProcessesAreStoredOnce) {
  { Open(); }  // the file exists before both start
  int pipeFds[2];
  ASSERT_EQ(0, ::pipe(pipeFds));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    int written = -1;
    {
      FakeLocator childLocator;
      oxa::objptr_t<oxa::IObjectFactory> classFactory;
      oxa::objptr_t<data_storage::IKeyValueStorageFactory> childFactory;
      oxa::objptr_t<data_storage::IIndexedKeyValueStorage> storage;
      if (data_storage::GetObjectFactory(&childLocator, data_storage::kClsidKeyValueStorageFactoryImpl,
                                         classFactory.receive_typed()) == 0 &&
          classFactory->CreateInstance(&childLocator, oxa::iid_of<data_storage::IKeyValueStorageFactory>,
                                       childFactory.receive()) == 0 &&
          childFactory->CreateStorage(U16(path), storage.receive_typed()) == 0)
        written = InsertAll(*storage, true);
    }
    const ssize_t sent = ::write(pipeFds[1], &written, sizeof(written));
    ::_exit(sent == sizeof(written) ? 0 : 1);
  }
  ::close(pipeFds[1]);
  auto storage = Open();
  const int parentWritten = InsertAll(*storage, true);
  int childWritten = -2;
  EXPECT_EQ(static_cast<ssize_t>(sizeof(childWritten)), ::read(pipeFds[0], &childWritten, sizeof(childWritten)));
  ::close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_GE(parentWritten, 0);
  EXPECT_GE(childWritten, 0);
  EXPECT_EQ(kKeys, parentWritten + childWritten);
  if (HaveSqliteTool()) {
    EXPECT_EQ(std::to_string(kKeys) + "|" + std::to_string(kKeys) + "\n",
              Sqlite(path, "SELECT count(*), count(DISTINCT keylob) FROM storage;"));
  }
  for (int i = 0; i < kKeys; ++i) {
    data_storage::byte_vector_t value;
    row_id_t id;
    EXPECT_EQ(oxa::sOk, storage->Get(Bytes(Key(i)), value, id)) << i;
  }
}

TEST_F(TwoProcessTest, LockHeldByAnotherProcessEndsInAResultCode) {
  { Open(); }
  int toChild[2], toParent[2];
  ASSERT_EQ(0, ::pipe(toChild));
  ASSERT_EQ(0, ::pipe(toParent));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Holds the file's write lock until the parent says so, then commits its row.
    int ok = 1;
    char go = 0;
    {
      FakeLocator childLocator;
      oxa::objptr_t<oxa::IObjectFactory> classFactory;
      oxa::objptr_t<data_storage::IKeyValueStorageFactory> childFactory;
      oxa::objptr_t<data_storage::IIndexedKeyValueStorage> storage;
      oxa::objptr_t<data_storage::ITransaction> transaction;
      row_id_t id;
      if (data_storage::GetObjectFactory(&childLocator, data_storage::kClsidKeyValueStorageFactoryImpl,
                                         classFactory.receive_typed()) != 0 ||
          classFactory->CreateInstance(&childLocator, oxa::iid_of<data_storage::IKeyValueStorageFactory>,
                                       childFactory.receive()) != 0 ||
          childFactory->CreateStorage(U16(path), storage.receive_typed()) != 0 ||
          storage->QueryInterface(oxa::iid_of<data_storage::ITransaction>, transaction.receive()) != 0 ||
          transaction->Begin() != 0 || storage->Insert(Bytes("child"), Bytes("1"), id) != 0)
        ok = 0;
      if (::write(toParent[1], &ok, sizeof(ok)) != sizeof(ok)) ok = 0;
      if (::read(toChild[0], &go, 1) != 1) ok = 0;
      if (ok && transaction->Commit() != 0) ok = 0;
    }
    ::_exit(ok ? 0 : 1);
  }
  int ready = 0;
  ASSERT_EQ(static_cast<ssize_t>(sizeof(ready)), ::read(toParent[0], &ready, sizeof(ready)));
  ASSERT_EQ(1, ready);

  const int previous = data_storage::WaitSettings::busyTimeoutMs;
  data_storage::WaitSettings::busyTimeoutMs = 100;
  auto storage = Open();
  data_storage::WaitSettings::busyTimeoutMs = previous;
  ASSERT_TRUE(storage);
  locator.tracer.Clear();
  row_id_t id = 0;
  EXPECT_EQ(oxa::eFail, storage->Insert(Bytes("parent"), Bytes("2"), id));
  EXPECT_EQ(1, Count(locator.tracer, "SQLite error: 5, ", 300));  // SQLITE_BUSY

  const char go = 1;
  ASSERT_EQ(1, ::write(toChild[1], &go, 1));
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The lock is gone: the failed insert goes through now and the child's row is there.
  EXPECT_EQ(oxa::sOk, storage->Insert(Bytes("parent"), Bytes("2"), id));
  data_storage::byte_vector_t value;
  EXPECT_EQ(oxa::sOk, storage->Get(Bytes("child"), value, id));
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) ::close(fd);
}

}  // namespace
}  // namespace kv_test
