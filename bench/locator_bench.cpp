// Cost of asking the root service locator: QueryInterface on the locator and GetInterface
// for each kind of answer (fixed member, built-in service, chained locator, registered
// service, nobody).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>

#include "../oxa/source/system/source/class_id_tables.h"
#include "oxa/iallocator.h"
#include "oxa/iservice_locator_registry.h"
#include "oxa/iservice_registry.h"
#include "oxa/ishutdown.h"
#include "oxa/ithread_pool.h"
#include "oxa/itracer.h"

namespace {

using namespace oxa;

constexpr iid_t kRegisteredIid = 0x5eed1001u;
constexpr iid_t kChainedIid = 0x5eed1002u;
constexpr iid_t kUnknownIid = 0x5eed1003u;

// A service that lives for the whole program.
class StaticService : public IObject {
 public:
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
  result_t QueryInterface(iid_t iid, void** out) override {
    *out = static_cast<IObject*>(this);
    AddRef();
    return sOk;
  }
  std::atomic<int> refs{0};
};

// A chained locator that answers one interface id.
class OneServiceLocator : public IServiceLocator {
 public:
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  result_t QueryInterface(iid_t, void** out) override {
    *out = nullptr;
    return eNoInterface;
  }
  result_t GetInterface(iid_t iid, clsid_t, void** out) override {
    if (iid != kChainedIid) {
      *out = nullptr;
      return eNoInterface;
    }
    return service.QueryInterface(iid, out);
  }
  StaticService service;
};

StaticService g_registered;
OneServiceLocator g_chained;

IServiceLocator* Locator() {
  static IServiceLocator* locator = [] {
    IObjectFactory* factory = nullptr;
    IServiceLocator* made = nullptr;
    if (services::GetModuleObjectFactory(nullptr, kClsidRootServiceLocator, &factory) < 0 ||
        factory->CreateInstance(nullptr, iid_of<IServiceLocator>, reinterpret_cast<void**>(&made)) < 0)
      std::abort();
    factory->Release();
    IServiceRegistry* registry = nullptr;
    IServiceLocatorRegistry* chain = nullptr;
    if (made->GetInterface(iid_of<IServiceRegistry>, 0, reinterpret_cast<void**>(&registry)) < 0 ||
        made->GetInterface(iid_of<IServiceLocatorRegistry>, 0, reinterpret_cast<void**>(&chain)) < 0)
      std::abort();
    registry->RegisterService(0x5eedc1a5u, &kRegisteredIid, &kRegisteredIid + 1, &g_registered);
    chain->Add(&g_chained);
    registry->Release();
    chain->Release();
    return made;
  }();
  return locator;
}

void BM_QueryInterfaceKnown(benchmark::State& state) {
  IServiceLocator* locator = Locator();
  for (auto _ : state) {
    void* out = nullptr;
    benchmark::DoNotOptimize(locator->QueryInterface(iid_of<IShutdown>, &out));
    static_cast<IObject*>(out)->Release();
  }
}
BENCHMARK(BM_QueryInterfaceKnown)->ThreadRange(1, 4);

void BM_QueryInterfaceUnknown(benchmark::State& state) {
  IServiceLocator* locator = Locator();
  for (auto _ : state) {
    void* out = nullptr;
    benchmark::DoNotOptimize(locator->QueryInterface(kUnknownIid, &out));
  }
}
BENCHMARK(BM_QueryInterfaceUnknown);

// GetInterface of one id; the answer is released at once.
void BM_GetInterface(benchmark::State& state, iid_t iid) {
  IServiceLocator* locator = Locator();
  for (auto _ : state) {
    void* out = nullptr;
    benchmark::DoNotOptimize(locator->GetInterface(iid, 0, &out));
    if (out) static_cast<IObject*>(out)->Release();
  }
}
BENCHMARK_CAPTURE(BM_GetInterface, allocator_member, iid_of<IAllocator>)->ThreadRange(1, 4);
BENCHMARK_CAPTURE(BM_GetInterface, tracer_member, iid_of<ITracer>)->ThreadRange(1, 4);
BENCHMARK_CAPTURE(BM_GetInterface, builtin_thread_pool, iid_of<IThreadPool>)->ThreadRange(1, 4);
BENCHMARK_CAPTURE(BM_GetInterface, chained_locator, kChainedIid)->ThreadRange(1, 4);
BENCHMARK_CAPTURE(BM_GetInterface, registered_service, kRegisteredIid)->ThreadRange(1, 4);
BENCHMARK_CAPTURE(BM_GetInterface, unknown, kUnknownIid);

}  // namespace

BENCHMARK_MAIN();
