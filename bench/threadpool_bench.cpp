// Hand-over latency and throughput of the thread sources: the thread manager, the
// general pool, the first-in first-out pool and a thread provider.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "../oxa/source/system/source/threadpool/thread_manager.h"
#include "../oxa/source/system/source/threadpool/thread_pool.h"
#include "oxa/iallocator.h"
#include "oxa/ithread_pool2.h"
#include "oxa/itracer.h"

namespace {

using namespace oxa;

class BenchLocator final : public IServiceLocator, public IAllocator, public ITracer {
 public:
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  result_t QueryInterface(iid_t, void** out) override {
    *out = nullptr;
    return eNoInterface;
  }
  result_t GetInterface(iid_t iid, clsid_t, void** out) override {
    *out = nullptr;
    if (iid == iid_of<IAllocator>) *out = static_cast<IAllocator*>(this);
    if (iid == iid_of<ITracer>) *out = static_cast<ITracer*>(this);
    if (*out) return sOk;
    if (manager && iid == iid_of<IThreadManager>) return manager->QueryInterface(iid, out);
    return eNoInterface;
  }
  void* Allocate(std::uint32_t size) override { return std::malloc(size); }
  void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size); }
  void Free(void* p) override { std::free(p); }
  result_t CreateMessage(TraceLevel, char**, std::uint32_t) override { return eNotMatched; }
  result_t WriteMessage(char*, std::int32_t) override { return sOk; }

  IThreadManager* manager = nullptr;
};

// A task that raises a flag; the benchmark thread spins until it sees it.
class FlagTask final : public IRunnable {
 public:
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  result_t QueryInterface(iid_t, void** out) override {
    *out = nullptr;
    return eNoInterface;
  }
  result_t Run(std::int32_t) override {
    done.store(true, std::memory_order_release);
    return sOk;
  }
  void Await() {
    while (!done.load(std::memory_order_acquire)) std::this_thread::yield();
    done.store(false, std::memory_order_relaxed);
  }
  std::atomic<bool> done{false};
};

class CountTask final : public IRunnable {
 public:
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  result_t QueryInterface(iid_t, void** out) override {
    *out = nullptr;
    return eNoInterface;
  }
  result_t Run(std::int32_t) override {
    count.fetch_add(1, std::memory_order_relaxed);
    return sOk;
  }
  std::atomic<long> count{0};
};

using ManagerObject = Object<threadpool::ThreadManager, LocatorObjectFactory>;

struct Sources {
  Sources() {
    CreateObject(&locator, &manager);
    ThreadManagerSettings settings{1024, 60000};
    manager->Init(&settings);
    locator.manager = manager;
    CreateObject(&locator, &pool1);
    ThreadPoolParams params;
    params.MinimumThreads = 1;
    params.MaximumThreads = 8;
    params.TasksQueueMaxLen = 0xffffffffu;
    params.MaxIdleTimeout = 60000;
    pool1->Init(&params);
    const ThreadPoolSettings poolSettings{1, 8, 0xffffffffu, 60000, false};
    manager->CreateThreadPool(&poolSettings, nullptr, &pool2);
    manager->CreateThreadProvider(1, false, &provider);
  }
  ~Sources() {
    provider->Release();
    pool2->Release();
    pool1->Release();
    locator.manager = nullptr;
    manager->Release();
  }

  BenchLocator locator;
  ManagerObject* manager = nullptr;
  services::ThreadPoolObject* pool1 = nullptr;
  IThreadPool2* pool2 = nullptr;
  IThreadProvider* provider = nullptr;
};

Sources& Shared() {
  static Sources sources;
  return sources;
}

// One task at a time: submit, then wait until it has run on an idle worker.
void BM_HandOver_Manager(benchmark::State& state) {
  FlagTask task;
  for (auto _ : state) {
    while (Shared().manager->Execute(&task) != sOk) std::this_thread::yield();
    task.Await();
  }
}
BENCHMARK(BM_HandOver_Manager);

void BM_HandOver_ThreadPool1(benchmark::State& state) {
  FlagTask task;
  for (auto _ : state) {
    Shared().pool1->AddTask(&task, 0);
    task.Await();
  }
}
BENCHMARK(BM_HandOver_ThreadPool1);

void BM_HandOver_ThreadPool2(benchmark::State& state) {
  FlagTask task;
  for (auto _ : state) {
    Shared().pool2->AddTask(&task, nullptr);
    task.Await();
  }
}
BENCHMARK(BM_HandOver_ThreadPool2);

void BM_HandOver_ThreadPool2_ControllerWait(benchmark::State& state) {
  CountTask task;
  for (auto _ : state) {
    IAsyncOperationController* controller = nullptr;
    Shared().pool2->AddTask(&task, &controller);
    controller->Wait();
    controller->Release();
  }
}
BENCHMARK(BM_HandOver_ThreadPool2_ControllerWait);

void BM_HandOver_ThreadProvider(benchmark::State& state) {
  FlagTask task;
  for (auto _ : state) {
    Shared().provider->Execute(&task);
    task.Await();
  }
}
BENCHMARK(BM_HandOver_ThreadProvider);

// A batch of small tasks, then a wait for all of them.
void BM_Throughput_ThreadPool1(benchmark::State& state) {
  CountTask task;
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) Shared().pool1->AddTask(&task, 0);
    Shared().pool1->WaitForAllTasks();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Throughput_ThreadPool1)->Arg(1000);

void BM_Throughput_ThreadPool2(benchmark::State& state) {
  CountTask task;
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) Shared().pool2->AddTask(&task, nullptr);
    Shared().pool2->WaitForAllTasks();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Throughput_ThreadPool2)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
