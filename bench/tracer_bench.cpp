// Cost of tracing: lines per second through the tracer into the memory channel (bare and
// behind the formatting channel, from one and from several threads), and the cost of a
// line whose level is filtered out.
//
// Every channel is made through the module's class-id table over a root service locator,
// as a host makes them. Channels that write files are measured the same way: make the
// channel in MakeChain's switch and add a benchmark that names it.

#include <benchmark/benchmark.h>

#include <cstring>

#include "../oxa/source/system/source/class_id_tables.h"
#include "oxa/iobject_factory.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/iformatting_channel_configurator.h"
#include "oxa/tracer/imemory_channel_configurator.h"
#include "oxa/tracer/itracer_configurator.h"

namespace {

using namespace oxa;

template <class I>
objptr_t<I> Make(IServiceLocator* locator, clsid_t clsid) {
  objptr_t<IObjectFactory> factory;
  objptr_t<I> object;
  if (services::GetModuleObjectFactory(locator, clsid, factory.receive_typed()) == sOk)
    factory->CreateInstance(locator, iid_of<I>, object.receive());
  return object;
}

enum class Chain { kMemory, kFormattedMemory };

// A tracer of its own (not the root locator's) with its root channel chain.
struct Tracing {
  objptr_t<IServiceLocator> root;
  objptr_t<ITracer> tracer;

  explicit Tracing(Chain chain) {
    root = Make<IServiceLocator>(nullptr, kClsidRootServiceLocator);
    tracer = Make<ITracer>(root.get(), tracer::kClsidTracer);
    objptr_t<tracer::IChannel> memory = Make<tracer::IChannel>(root.get(), tracer::kClsidMemoryChannel);
    objptr_t<tracer::IChannel> top = memory;
    switch (chain) {
      case Chain::kMemory:
        break;
      case Chain::kFormattedMemory: {
        objptr_t<tracer::IFormattingChannelConfigurator> formatting =
            Make<tracer::IFormattingChannelConfigurator>(root.get(), tracer::kClsidFormattingChannel);
        formatting->SetChannel(memory.get());
        formatting->QueryInterface(iid_of<tracer::IChannel>, top.receive());
        break;
      }
    }
    objptr_t<tracer::ITracerConfigurator> configurator;
    tracer->QueryInterface(iid_of<tracer::ITracerConfigurator>, configurator.receive());
    configurator->SetRootChannel(top.get());
  }

  void SetMaxLevel(ITracer::TraceLevel level) {
    objptr_t<tracer::ITracerConfigurator> configurator;
    tracer->QueryInterface(iid_of<tracer::ITracerConfigurator>, configurator.receive());
    configurator->SetMaxLevel(level);
  }
};

constexpr char kLine[] = "bench\tkv_st\tInsert: key of 32 bytes written, value 120 bytes";

void WriteLine(ITracer* tracer, ITracer::TraceLevel level) {
  char* buffer = nullptr;
  if (tracer->CreateMessage(level, &buffer, 512) != sOk) return;
  std::memcpy(buffer, kLine, sizeof(kLine));
  tracer->WriteMessage(buffer, -1);
}

void BM_LineToMemoryChannel(benchmark::State& state) {
  static Tracing* tracing = nullptr;
  if (state.thread_index() == 0) tracing = new Tracing(Chain::kMemory);
  for (auto _ : state) WriteLine(tracing->tracer.get(), ITracer::kInfo);
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete tracing;
    tracing = nullptr;
  }
}
BENCHMARK(BM_LineToMemoryChannel)->Threads(1)->Threads(4)->UseRealTime();

void BM_FormattedLineToMemoryChannel(benchmark::State& state) {
  static Tracing* tracing = nullptr;
  if (state.thread_index() == 0) tracing = new Tracing(Chain::kFormattedMemory);
  for (auto _ : state) WriteLine(tracing->tracer.get(), ITracer::kInfo);
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete tracing;
    tracing = nullptr;
  }
}
BENCHMARK(BM_FormattedLineToMemoryChannel)->Threads(1)->Threads(4)->UseRealTime();

// A level above the maximum: one comparison, no allocation, nothing written.
void BM_FilteredOutLine(benchmark::State& state) {
  Tracing tracing(Chain::kFormattedMemory);
  tracing.SetMaxLevel(ITracer::kError);
  for (auto _ : state) WriteLine(tracing.tracer.get(), ITracer::kDebug);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilteredOutLine);

}  // namespace

BENCHMARK_MAIN();
