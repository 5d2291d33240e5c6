// Throughput of the key-value store on a file: inserts, reads, updates and removals per
// second with 1 KB values at 10 000 and 100 000 rows, each write on its own (one
// transaction per call) and in batches of 1 000 inside the caller's transactions.
//
// The store is made through the key-value storage's class-id table over a small locator
// (heap allocator, a tracer that drops every line), in a fresh temporary folder.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data_storage/iindexed_key_value_storage.h"
#include "data_storage/ikey_value_storage_factory.h"
#include "data_storage/itransaction.h"
#include "key_value_storage/key_value_storage_class_table.h"
#include "oxa/iallocator.h"
#include "oxa/itracer.h"
#include "oxa/rtl/object.h"

namespace {

using namespace oxa;
using data_storage::byte_range_t;
using data_storage::byte_vector_t;
using data_storage::row_id_t;

class HeapAllocator : public IAllocator, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IAllocator>;
  void* Allocate(std::uint32_t size) override { return std::malloc(size); }
  void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size); }
  void Free(void* p) override { std::free(p); }
};

class DroppingTracer : public ITracer, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<ITracer>;
  result_t CreateMessage(TraceLevel, char**, std::uint32_t) override { return eNotMatched; }
  result_t WriteMessage(char*, std::int32_t) override { return sOk; }
};

class BenchLocator : public IServiceLocator, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IServiceLocator>;
  result_t GetInterface(iid_t iid, clsid_t, void** out) override {
    if (iid == iid_of<IAllocator>) return allocator.QueryInterface(iid, out);
    if (iid == iid_of<ITracer>) return tracer.QueryInterface(iid, out);
    *out = nullptr;
    return eNoInterface;
  }
  AutoObject<HeapAllocator> allocator;
  AutoObject<DroppingTracer> tracer;
};

constexpr int kBatch = 1000;
const std::string kValue(1024, 'v');

std::string Key(int i) { return "key-" + std::to_string(i); }
byte_range_t Bytes(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  return {p, p + s.size()};
}

// A store file in a fresh folder, removed at the end.
class BenchStore {
 public:
  BenchStore() {
    std::string pattern = "/tmp/kv_bench_XXXXXX";
    if (::mkdtemp(pattern.data())) m_folder = pattern;
    objptr_t<IObjectFactory> classFactory;
    objptr_t<data_storage::IKeyValueStorageFactory> factory;
    if (data_storage::GetObjectFactory(&m_locator, data_storage::kClsidKeyValueStorageFactoryImpl,
                                       classFactory.receive_typed()) == sOk &&
        classFactory->CreateInstance(&m_locator, iid_of<data_storage::IKeyValueStorageFactory>,
                                     factory.receive()) == sOk) {
      string16_t path;
      for (char c : m_folder + "/bench.kvdb") path.push_back(static_cast<char16_t>(c));
      factory->CreateStorage(path, storage.receive_typed());
    }
    if (storage) storage->QueryInterface(iid_of<data_storage::ITransaction>, transaction.receive());
  }
  ~BenchStore() {
    transaction = nullptr;
    storage = nullptr;
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((m_folder + "/bench.kvdb" + suffix).c_str());
    ::rmdir(m_folder.c_str());
  }

  // Runs op(i) for i in [0, rows), in batches of kBatch inside transactions when batched.
  template <class Op>
  bool Run(int rows, bool batched, Op op) {
    for (int i = 0; i < rows; ++i) {
      if (batched && i % kBatch == 0 && transaction->Begin() != sOk) return false;
      if (op(i) != sOk) return false;
      if (batched && (i % kBatch == kBatch - 1 || i == rows - 1) && transaction->Commit() != sOk) return false;
    }
    return true;
  }
  bool Fill(int rows) {
    return Run(rows, true, [&](int i) {
      row_id_t id;
      return storage->Insert(Bytes(Key(i)), Bytes(kValue), id);
    });
  }

  objptr_t<data_storage::IIndexedKeyValueStorage> storage;
  objptr_t<data_storage::ITransaction> transaction;

 private:
  AutoObject<BenchLocator> m_locator;
  std::string m_folder;
};

// range(0): rows; range(1): 1 for batched transactions.
void BM_Insert(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::unique_ptr<BenchStore> store;
  for (auto _ : state) {
    state.PauseTiming();
    store.reset();
    store = std::make_unique<BenchStore>();
    state.ResumeTiming();
    const bool ok = store->Run(rows, state.range(1) != 0, [&](int i) {
      row_id_t id;
      return store->storage->Insert(Bytes(Key(i)), Bytes(kValue), id);
    });
    if (!ok) state.SkipWithError("insert failed");
  }
  store.reset();
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_Get(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  BenchStore store;
  if (!store.Fill(rows)) state.SkipWithError("fill failed");
  byte_vector_t value;
  int i = 0;
  for (auto _ : state) {
    row_id_t id;
    if (store.storage->Get(Bytes(Key((i * 7919) % rows)), value, id) != sOk) state.SkipWithError("get failed");
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Update(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  BenchStore store;
  if (!store.Fill(rows)) state.SkipWithError("fill failed");
  const std::string other(1024, 'w');
  for (auto _ : state) {
    const bool ok = store.Run(rows, state.range(1) != 0,
                              [&](int i) { return store.storage->Update(Bytes(Key(i)), Bytes(other)); });
    if (!ok) state.SkipWithError("update failed");
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_Remove(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::unique_ptr<BenchStore> store;
  for (auto _ : state) {
    state.PauseTiming();
    store.reset();
    store = std::make_unique<BenchStore>();
    if (!store->Fill(rows)) state.SkipWithError("fill failed");
    state.ResumeTiming();
    const bool ok =
        store->Run(rows, state.range(1) != 0, [&](int i) { return store->storage->Remove(Bytes(Key(i))); });
    if (!ok) state.SkipWithError("remove failed");
  }
  store.reset();
  state.SetItemsProcessed(state.iterations() * rows);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int rows : {10000, 100000})
    for (int batched : {0, 1}) b->Args({rows, batched});
}

BENCHMARK(BM_Insert)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Get)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Update)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remove)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
