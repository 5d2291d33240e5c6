// Binary serializer: writing and reading a representative nested structure (strings,
// vectors, a nested structure, an optional, a polymorphic schedule and an endpoint).
// Figures: time per object, bytes per second, and allocations per object made through
// the serializer's allocator (a counting allocator).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "oxa/ibinary_serializer.h"
#include "oxa/ibinary_serializer2.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/serialization/core_descriptors.h"
#include "oxa/serialization/serialization_class_factories.h"
#include "oxa/serialization/serobj_sync_registrar.h"
#include "../fuzz/static_services.h"

namespace benchshape {
struct Record {
  std::int32_t id = 0;
  oxa::string8_t name;
  oxa::string16_t title;
  oxa::types::vector_t<std::int32_t> values;
  oxa::ThreadPoolSettings pool;
  oxa::optional_t<oxa::ThreadManagerSettings> manager;
  oxa::anydescrptr_t schedule;
  oxa::ip_endpoint_t endpoint;
};
}  // namespace benchshape

OXA_SER_DECLARE(benchshape::Record, 0x6be70001u);
OXA_SER_DEFINE(benchshape::Record, "Record", OXA_SER_FIELD(id), OXA_SER_FIELD(name), OXA_SER_FIELD(title),
               OXA_SER_FIELD(values), OXA_SER_FIELD(pool), OXA_SER_FIELD(manager),
               OXA_SER_DESCRIBED_PTR(schedule, oxa::scheduler::ScheduleBase::kSerId), OXA_SER_FIELD(endpoint));

namespace {

using oxa_harness::Static;

class CountingAllocator : public Static<oxa::IAllocator> {
 public:
  void* Allocate(std::uint32_t size) override {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
  }
  void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size); }
  void Free(void* p) override { std::free(p); }
  std::atomic<std::int64_t> allocations{0};
};

class Locator : public Static<oxa::IServiceLocator> {
 public:
  Locator() {
    registrar.Init();
    for (const oxa::SerObjDescriptor* d :
         {oxa::GetSerDescriptor<oxa::scheduler::WeeklySchedule>(), oxa::GetSerDescriptor<oxa::ThreadPoolSettings>(),
          oxa::GetSerDescriptor<benchshape::Record>()})
      registrar.RegisterMetaInfo(d);
  }
  oxa::result_t GetInterface(oxa::iid_t iid, oxa::clsid_t, void** out) override {
    if (iid == oxa::iid_of<oxa::IAllocator>) return allocator.QueryInterface(iid, out);
    if (iid == oxa::iid_of<oxa::IMetaInfoProvider>) return registrar.QueryInterface(iid, out);
    *out = nullptr;
    return oxa::eNoInterface;
  }
  CountingAllocator allocator;
  oxa::AutoObject<oxa::SerobjSyncRegistrar> registrar;
};

struct Fixture {
  Fixture() {
    oxa::objptr_t<oxa::IObjectFactory> factory;
    oxa::services::GetBinarySerializerClassFactory(&locator, oxa::kClsidBinarySerializer, factory.receive_typed());
    factory->CreateInstance(&locator, oxa::iid_of<oxa::IBinarySerializer>, serializer.receive());

    record.id = 4711;
    record.name = "representative record";
    record.title = u"Repr\u00e4sentativer Datensatz";
    for (std::int32_t i = 0; i < 16; ++i) record.values.push_back(i * 1000);
    record.pool = {1, 8, 1000, 60000, false};
    record.manager = oxa::ThreadManagerSettings{100, 60000};
    oxa::scheduler::WeeklySchedule weekly;
    weekly.weekDays = 0x1f;
    weekly.timeOfDay = 3600;
    weekly.conditions.duration = 86399;
    record.schedule.assign(oxa::anydescrptr_t(&weekly, oxa::GetSerDescriptor<oxa::scheduler::WeeklySchedule>(), nullptr),
                           &locator.allocator);
    record.endpoint.set(oxa::ipv4_endpoint_t{{0x7f000001}, 8080});

    void* buffer = nullptr;
    std::uint32_t size = 0;
    serializer->Serialize(&record, oxa::GetSerDescriptor<benchshape::Record>(), &locator.allocator, &buffer, &size);
    stream.assign(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + size);
    locator.allocator.Free(buffer);
  }
  Locator locator;
  oxa::objptr_t<oxa::IBinarySerializer> serializer;
  benchshape::Record record;
  std::vector<std::uint8_t> stream;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void Report(benchmark::State& state, std::int64_t allocationsBefore) {
  Fixture& f = Shared();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(f.stream.size()));
  state.counters["bytes/obj"] = static_cast<double>(f.stream.size());
  state.counters["allocs/obj"] = benchmark::Counter(
      static_cast<double>(f.locator.allocator.allocations.load() - allocationsBefore), benchmark::Counter::kAvgIterations);
}

// Into a caller buffer large enough: no allocation.
void BM_SerializeIntoBuffer(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<std::uint8_t> buffer(f.stream.size() + 64);
  const oxa::serobj_t pair{&f.record, oxa::GetSerDescriptor<benchshape::Record>()};
  const std::int64_t before = f.locator.allocator.allocations.load();
  for (auto _ : state) {
    void* out = buffer.data();
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
    f.serializer->SerializeEx(&pair, nullptr, &out, &size, 0);
    benchmark::DoNotOptimize(size);
  }
  Report(state, before);
}
BENCHMARK(BM_SerializeIntoBuffer);

// The serializer allocates and grows the buffer.
void BM_SerializeAllocating(benchmark::State& state) {
  Fixture& f = Shared();
  const std::int64_t before = f.locator.allocator.allocations.load();
  for (auto _ : state) {
    void* out = nullptr;
    std::uint32_t size = 0;
    f.serializer->Serialize(&f.record, oxa::GetSerDescriptor<benchshape::Record>(), &f.locator.allocator, &out, &size);
    f.locator.allocator.Free(out);
  }
  Report(state, before);
}
BENCHMARK(BM_SerializeAllocating);

// Into an existing object (strings and vectors reuse their storage).
void BM_DeserializeInto(benchmark::State& state) {
  Fixture& f = Shared();
  benchshape::Record target;
  const oxa::types::range_t<const std::uint8_t*> input(f.stream.data(), f.stream.data() + f.stream.size());
  const std::int64_t before = f.locator.allocator.allocations.load();
  for (auto _ : state) {
    oxa::anydescrptr_holder_t holder(&target, oxa::GetSerDescriptor<benchshape::Record>(), nullptr);
    std::uint32_t consumed = 0;
    f.serializer->DeserializeEx(&input, &holder, &consumed, 0);
    holder.release_object();
    benchmark::DoNotOptimize(consumed);
  }
  Report(state, before);
}
BENCHMARK(BM_DeserializeInto);

// A new object each time, found by the stream's id.
void BM_DeserializeCreating(benchmark::State& state) {
  Fixture& f = Shared();
  const oxa::types::range_t<const std::uint8_t*> input(f.stream.data(), f.stream.data() + f.stream.size());
  const std::int64_t before = f.locator.allocator.allocations.load();
  for (auto _ : state) {
    oxa::anydescrptr_holder_t holder;
    std::uint32_t consumed = 0;
    f.serializer->DeserializeEx(&input, &holder, &consumed, 0);
    benchmark::DoNotOptimize(holder.object());
  }
  Report(state, before);
}
BENCHMARK(BM_DeserializeCreating);

}  // namespace

BENCHMARK_MAIN();
