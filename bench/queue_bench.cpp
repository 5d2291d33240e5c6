// Throughput of the persistent queue on a file in a temporary folder: records pushed,
// popped and acknowledged per second, each operation one committed transaction.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oxa/iallocator.h"
#include "oxa/ienvironment.h"
#include "oxa/iobject_factory.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "persistent_queue/iqueue_factory.h"
#include "persistent_queue/sqlite_factory.h"

namespace {

using Bytes = oxa::types::vector_t<unsigned char>;

template <class I>
class Uncounted : public I {
 public:
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  oxa::result_t QueryInterface(oxa::iid_t iid, void** out) override {
    *out = (iid == 0 || iid == oxa::iid_of<I>) ? static_cast<I*>(this) : nullptr;
    return *out ? oxa::sOk : oxa::eNoInterface;
  }
};

class HeapAllocator : public Uncounted<oxa::IAllocator> {
 public:
  void* Allocate(std::uint32_t size) override { return std::malloc(size); }
  void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size); }
  void Free(void* p) override { std::free(p); }
};

class QuietTracer : public Uncounted<oxa::ITracer> {
 public:
  oxa::result_t CreateMessage(TraceLevel, char**, std::uint32_t) override { return oxa::eNotMatched; }
  oxa::result_t WriteMessage(char*, std::int32_t) override { return oxa::sOk; }
};

class FolderEnvironment : public Uncounted<oxa::IEnvironment> {
 public:
  oxa::result_t ExpandEnvironmentVars(const char16_t*, oxa::string16_t& out) override {
    const std::string path = folder + "/persistent_q.db";
    out.clear();
    for (char c : path) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return 1;
  }
  std::string folder;
};

class Locator : public Uncounted<oxa::IServiceLocator> {
 public:
  oxa::result_t GetInterface(oxa::iid_t iid, oxa::clsid_t, void** out) override {
    oxa::IObject* service = nullptr;
    if (iid == oxa::iid_of<oxa::IAllocator>) service = &allocator;
    if (iid == oxa::iid_of<oxa::ITracer>) service = &tracer;
    if (iid == oxa::iid_of<oxa::IEnvironment>) service = &environment;
    *out = service;
    return service ? oxa::sOk : oxa::eNoInterface;
  }
  HeapAllocator allocator;
  QuietTracer tracer;
  FolderEnvironment environment;
};

// A queue file in a fresh folder, removed afterwards, with one producer and one consumer.
struct QueueSetup {
  QueueSetup() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pqueue_bench_XXXXXX";
    if (::mkdtemp(pattern.data())) folder = pattern;
    locator.environment.folder = folder;
    oxa::objptr_t<oxa::IObjectFactory> classFactory;
    persistent_queue::GetObjectFactory(&locator, persistent_queue::kClsidSqliteFactory, classFactory.receive_typed());
    if (classFactory)
      classFactory->CreateInstance(&locator, oxa::iid_of<persistent_queue::IQueueFactory>, factory.receive());
    if (factory) {
      factory->CreateProducer(oxa::string8_t("bench."), oxa::string8_t("q"), 0, producer.receive_typed());
      factory->CreateAckConsumer(oxa::string8_t("bench."), oxa::string8_t("q"), consumer.receive_typed());
    }
  }
  ~QueueSetup() {
    producer = nullptr;
    consumer = nullptr;
    factory = nullptr;
    if (DIR* d = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
          ::unlink((folder + "/" + e->d_name).c_str());
      ::closedir(d);
    }
    ::rmdir(folder.c_str());
  }
  bool ok() const { return producer && consumer; }

  std::string folder;
  Locator locator;
  oxa::objptr_t<persistent_queue::IQueueFactory> factory;
  oxa::objptr_t<persistent_queue::IQueueProducer> producer;
  oxa::objptr_t<persistent_queue::IQueueAckConsumer> consumer;
};

void BM_Push(benchmark::State& state) {
  QueueSetup setup;
  if (!setup.ok()) return state.SkipWithError("queue setup failed");
  const Bytes record(static_cast<std::uint32_t>(state.range(0)), 0xab);
  for (auto _ : state)
    if (setup.producer->Push(record) != oxa::sOk) return state.SkipWithError("Push failed");
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Push)->Arg(64)->Arg(4096);

void BM_PopAck(benchmark::State& state) {
  QueueSetup setup;
  if (!setup.ok()) return state.SkipWithError("queue setup failed");
  const Bytes record(64, 0xcd);
  Bytes data;
  std::int64_t id = 0;
  for (auto _ : state) {
    state.PauseTiming();
    setup.producer->Push(record);
    state.ResumeTiming();
    if (setup.consumer->Pop(data, id) != oxa::sOk || setup.consumer->Ack(id) != oxa::sOk)
      return state.SkipWithError("Pop or Ack failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PopAck);

// One record through the whole cycle: push, pop, acknowledge.
void BM_PushPopAck(benchmark::State& state) {
  QueueSetup setup;
  if (!setup.ok()) return state.SkipWithError("queue setup failed");
  const Bytes record(64, 0xef);
  Bytes data;
  std::int64_t id = 0;
  for (auto _ : state) {
    if (setup.producer->Push(record) != oxa::sOk || setup.consumer->Pop(data, id) != oxa::sOk ||
        setup.consumer->Ack(id) != oxa::sOk)
      return state.SkipWithError("queue cycle failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushPopAck);

}  // namespace

BENCHMARK_MAIN();
