// Records of the store: the key hash as stored in the file, every outcome and result code
// of the operations, enumeration, transactions and the traces that failures leave.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data_storage/iindexed_key_value_storage_enumerator.h"
#include "data_storage/itransaction.h"
#include "key_value_storage/key_hash.h"
#include "store_fixture.h"

namespace kv_test {
namespace {

using data_storage::byte_vector_t;
using data_storage::IIndexedKeyValueStorage;
using data_storage::IIndexedKeyValueStorageEnumerator;
using data_storage::ITransaction;
using data_storage::row_id_t;

std::uint32_t Hash(const std::string& key) {
  return data_storage::KeyHash(reinterpret_cast<const unsigned char*>(key.data()), key.size());
}

TEST(KeyHashTest, KnownValues) {
  struct Case {
    std::string key;
    std::uint32_t hash;
  } cases[] = {
      {"", 0u},
      {"abc", 4216411921u},
      {"badu", 1256674494u},
      {"banx", 1256674494u},  // collides with "badu"
      {std::string(1, '\0'), 0x9E3779B9u},
      {std::string(1, '\xff'), 0x9E3779B9u + 0xffu},
  };
  for (const auto& c : cases) EXPECT_EQ(c.hash, Hash(c.key)) << c.key;
}

class KeyValueStoreTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    storage = Open();
    ASSERT_TRUE(storage);
    ASSERT_EQ(oxa::sOk, storage->QueryInterface(oxa::iid_of<ITransaction>, transaction.receive()));
  }
  void TearDown() override {
    transaction = nullptr;
    storage = nullptr;
    manager = nullptr;
    factory = nullptr;
    EXPECT_EQ(0, locator.allocator.live.load());
  }
  row_id_t Insert(const std::string& key, const std::string& value) {
    row_id_t id = -1;
    EXPECT_EQ(oxa::sOk, storage->Insert(Bytes(key), Bytes(value), id)) << key;
    return id;
  }

  oxa::objptr_t<IIndexedKeyValueStorage> storage;
  oxa::objptr_t<ITransaction> transaction;
};

TEST_F(KeyValueStoreTest, StoredHashesMatchAndCollidingKeysLiveSideBySide) {
  if (!HaveSqliteTool()) GTEST_SKIP() << "sqlite3 tool missing";
  const row_id_t abc = Insert("abc", "1");
  const row_id_t badu = Insert("badu", "2");
  const row_id_t banx = Insert("banx", "3");
  EXPECT_EQ(1, abc);
  EXPECT_EQ(2, badu);
  EXPECT_EQ(3, banx);
  EXPECT_EQ("1|4216411921|616263|31\n2|1256674494|62616475|32\n3|1256674494|62616E78|33\n",
            Sqlite(path, "SELECT id, keyhash, hex(keylob), hex(valuelob) FROM storage ORDER BY id;"));

  byte_vector_t value;
  row_id_t id = 0;
  ASSERT_EQ(oxa::sOk, storage->Get(Bytes("banx"), value, id));
  EXPECT_EQ("3", Text(value));
  EXPECT_EQ(banx, id);
  ASSERT_EQ(oxa::sOk, storage->Remove(Bytes("badu")));
  ASSERT_EQ(oxa::sOk, storage->Get(Bytes("banx"), value, id));
  EXPECT_EQ(oxa::eNotFound, storage->Get(Bytes("badu"), value, id));
}

// Every operation against a store holding "present" (id 1): result, whether an ERR line
// is written, and what the record looks like afterwards.
TEST_F(KeyValueStoreTest, OutcomesAndResultCodes) {
  struct Case {
    const char* name;
    std::function<oxa::result_t(IIndexedKeyValueStorage&, byte_vector_t&, row_id_t&)> call;
    oxa::result_t result;
    bool traced;
    row_id_t id;            // expected id output (-1: untouched)
    const char* value;      // expected "present" value afterwards (null: record gone)
  };
  const std::vector<Case> cases = {
      {"insert new", [](auto& s, auto&, auto& id) { return s.Insert(Bytes("new"), Bytes("n"), id); }, oxa::sOk,
       false, 2, "old"},
      {"insert present",
       [](auto& s, auto&, auto& id) { return s.Insert(Bytes("present"), Bytes("other"), id); },
       oxa::eAlreadyExists, false, 1, "old"},
      {"get present", [](auto& s, auto& v, auto& id) { return s.Get(Bytes("present"), v, id); }, oxa::sOk, false, 1,
       "old"},
      {"get absent", [](auto& s, auto& v, auto& id) { return s.Get(Bytes("absent"), v, id); }, oxa::eNotFound, false,
       -1, "old"},
      {"get by id", [](auto& s, auto& v, auto&) { return s.GetById(1, v, v); }, oxa::sOk, false, -1, "old"},
      {"get by absent id", [](auto& s, auto& v, auto&) { return s.GetById(7, v, v); }, oxa::eNotFound, true, -1,
       "old"},
      {"update", [](auto& s, auto&, auto&) { return s.Update(Bytes("present"), Bytes("new")); }, oxa::sOk, false, -1,
       "new"},
      {"update absent", [](auto& s, auto&, auto&) { return s.Update(Bytes("absent"), Bytes("x")); }, oxa::eNotFound,
       true, -1, "old"},
      {"update by id", [](auto& s, auto&, auto&) { return s.UpdateById(1, Bytes("")); }, oxa::sOk, false, -1, ""},
      {"update by absent id", [](auto& s, auto&, auto&) { return s.UpdateById(9, Bytes("x")); }, oxa::eNotFound,
       true, -1, "old"},
      {"remove", [](auto& s, auto&, auto&) { return s.Remove(Bytes("present")); }, oxa::sOk, false, -1, nullptr},
      {"remove absent", [](auto& s, auto&, auto&) { return s.Remove(Bytes("absent")); }, oxa::eNotFound, true, -1,
       "old"},
      {"remove by id", [](auto& s, auto&, auto&) { return s.RemoveById(1); }, oxa::sOk, false, -1, nullptr},
      {"remove by absent id", [](auto& s, auto&, auto&) { return s.RemoveById(2); }, oxa::eNotFound, true, -1, "old"},
      {"clear", [](auto& s, auto&, auto&) { return s.Clear(); }, oxa::sOk, false, -1, nullptr},
      {"vacuum", [](auto& s, auto&, auto&) { return s.Vacuum(); }, oxa::sOk, false, -1, "old"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(oxa::sOk, storage->Clear());
    Insert("present", "old");  // id 1 in an empty table
    locator.tracer.Clear();
    byte_vector_t scratch;
    row_id_t id = -1;
    EXPECT_EQ(c.result, c.call(*storage, scratch, id)) << c.name;
    EXPECT_EQ(c.id, id) << c.name;
    EXPECT_EQ(c.traced ? 1 : 0, CountAtLevel(locator.tracer, 300)) << c.name;
    if (c.traced) {
      EXPECT_EQ(1, Count(locator.tracer, "kv_st\t", 300)) << c.name;
    }
    byte_vector_t value;
    row_id_t found = 0;
    if (c.value) {
      ASSERT_EQ(oxa::sOk, storage->Get(Bytes("present"), value, found)) << c.name;
      EXPECT_EQ(c.value, Text(value)) << c.name;
    } else {
      EXPECT_EQ(oxa::eNotFound, storage->Get(Bytes("present"), value, found)) << c.name;
    }
  }
}

TEST_F(KeyValueStoreTest, OutputsHoldExactlyTheStoredBytes) {
  const std::string binary("\0\x01\xff\0", 4);
  const row_id_t id = Insert(binary, std::string(3000, 'v'));
  Insert("empty", "");
  byte_vector_t value(10, 'x');
  byte_vector_t key(5000, 'y');
  row_id_t found = 0;
  ASSERT_EQ(oxa::sOk, storage->Get(Bytes("empty"), value, found));
  EXPECT_TRUE(value.empty());
  ASSERT_EQ(oxa::sOk, storage->GetById(id, key, value));
  EXPECT_EQ(binary, Text(key));
  EXPECT_EQ(std::string(3000, 'v'), Text(value));
}

TEST_F(KeyValueStoreTest, EmptyKeyIsAnOrdinaryKey) {
  row_id_t first = 0, second = 0;
  ASSERT_EQ(oxa::sOk, storage->Insert(data_storage::byte_range_t(), Bytes("v"), first));
  EXPECT_EQ(oxa::eAlreadyExists, storage->Insert(Bytes(""), Bytes("w"), second));
  EXPECT_EQ(first, second);
  byte_vector_t value;
  ASSERT_EQ(oxa::sOk, storage->Get(data_storage::byte_range_t(), value, second));
  EXPECT_EQ("v", Text(value));
}

TEST_F(KeyValueStoreTest, IdsStartAtOneInAnEmptyTable) {
  EXPECT_EQ(1, Insert("a", "1"));
  EXPECT_EQ(2, Insert("b", "2"));
  ASSERT_EQ(oxa::sOk, storage->RemoveById(2));
  EXPECT_EQ(2, Insert("c", "3"));  // no AUTOINCREMENT: the last id is given again
  ASSERT_EQ(oxa::sOk, storage->Clear());
  EXPECT_EQ(1, Insert("d", "4"));
}

TEST_F(KeyValueStoreTest, EnumeratorWalksEveryRowAndReportsItsStates) {
  const std::vector<std::string> keys = {"one", "two", "three"};
  for (const auto& k : keys) Insert(k, "v-" + k);
  oxa::objptr_t<IIndexedKeyValueStorageEnumerator> e;
  ASSERT_EQ(oxa::sOk, storage->CreateEnumerator(e.receive_typed()));
  byte_vector_t key, value;
  row_id_t id = 0;
  EXPECT_EQ(oxa::eInvalidState, e->GetKey(key));
  EXPECT_EQ(oxa::eInvalidState, e->GetValue(value));
  EXPECT_EQ(oxa::eInvalidState, e->GetId(id));
  // Rows come in the engine's scan order; every round sees the same order.
  std::vector<std::string> firstRound;
  for (int round = 0; round < 2; ++round) {  // after the end a further MoveNext starts over
    std::vector<std::string> seen;
    while (e->MoveNext() == oxa::sOk) {
      ASSERT_EQ(oxa::sOk, e->GetKey(key));
      ASSERT_EQ(oxa::sOk, e->GetValue(value));
      ASSERT_EQ(oxa::sOk, e->GetId(id));
      EXPECT_EQ("v-" + Text(key), Text(value));
      seen.push_back(Text(key));
    }
    if (round == 0) firstRound = seen;
    EXPECT_EQ(firstRound, seen);
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, seen);
    EXPECT_EQ(oxa::eInvalidState, e->GetId(id));
  }

  // Reset in the middle starts from the first row.
  ASSERT_EQ(oxa::sOk, e->MoveNext());
  ASSERT_EQ(oxa::sOk, e->MoveNext());
  ASSERT_EQ(oxa::sOk, e->Reset());
  EXPECT_EQ(oxa::eInvalidState, e->GetKey(key));
  ASSERT_EQ(oxa::sOk, e->MoveNext());
  ASSERT_EQ(oxa::sOk, e->GetKey(key));
  EXPECT_EQ(firstRound[0], Text(key));

  // The current row removed: GetKey and GetValue fail with "not found".
  ASSERT_EQ(oxa::sOk, e->GetId(id));
  ASSERT_EQ(oxa::sOk, storage->RemoveById(id));
  EXPECT_EQ(oxa::eNotFound, e->GetKey(key));
  EXPECT_EQ(oxa::eNotFound, e->GetValue(value));

  // Writes go on while the cursor is open (an insert commits its own transaction).
  data_storage::row_id_t added = 0;
  EXPECT_EQ(oxa::sOk, storage->Insert(Bytes("four"), Bytes("v-four"), added));
  EXPECT_EQ(oxa::sOk, storage->Get(Bytes("four"), value, added));
  ASSERT_EQ(oxa::sOk, storage->RemoveById(added));

  // The enumerator keeps its store alive.
  storage = nullptr;
  transaction = nullptr;
  EXPECT_EQ(oxa::sOk, e->MoveNext());
  EXPECT_EQ(oxa::sOk, e->GetKey(key));
  EXPECT_EQ(firstRound[1], Text(key));
}

TEST_F(KeyValueStoreTest, TransactionsAreTheEnginesOwn) {
  EXPECT_EQ(oxa::eFail, transaction->Commit());
  EXPECT_EQ(oxa::eFail, transaction->Rollback());
  ASSERT_EQ(oxa::sOk, transaction->Begin());
  EXPECT_EQ(oxa::eFail, transaction->Begin());
  EXPECT_EQ(oxa::eFail, storage->Vacuum());
  Insert("a", "1");
  Insert("b", "2");
  ASSERT_EQ(oxa::sOk, transaction->Rollback());
  byte_vector_t value;
  row_id_t id;
  EXPECT_EQ(oxa::eNotFound, storage->Get(Bytes("a"), value, id));

  ASSERT_EQ(oxa::sOk, transaction->Begin());
  Insert("a", "1");
  row_id_t again = 0;
  EXPECT_EQ(oxa::eAlreadyExists, storage->Insert(Bytes("a"), Bytes("x"), again));
  ASSERT_EQ(oxa::sOk, transaction->Commit());
  ASSERT_EQ(oxa::sOk, storage->Get(Bytes("a"), value, id));
  EXPECT_EQ(again, id);
}

TEST_F(KeyValueStoreTest, NoTransactionIsLeftOpenByAnInsert) {
  // An insert runs its own transaction when none is open; afterwards a caller's Begin
  // works, whether the insert wrote, found the key or failed.
  Insert("a", "1");
  row_id_t id;
  EXPECT_EQ(oxa::eAlreadyExists, storage->Insert(Bytes("a"), Bytes("2"), id));
  ASSERT_EQ(oxa::sOk, transaction->Begin());
  ASSERT_EQ(oxa::sOk, transaction->Commit());
}

TEST_F(KeyValueStoreTest, InterfacesAnswered) {
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(oxa::eNoInterface, storage->QueryInterface(0x12345678u, &out));
  EXPECT_EQ(nullptr, out);
  oxa::objptr_t<IIndexedKeyValueStorage> primary;
  ASSERT_EQ(oxa::sOk, transaction->QueryInterface(0, primary.receive()));
  EXPECT_EQ(storage.get(), primary.get());
}

}  // namespace
}  // namespace kv_test
