// Cost of tracing: lines per second through the tracer into the memory channel (bare and
// behind the formatting channel, from one and from several threads), into the trace file
// channels (plain, with its writer thread, rotating), and the cost of a line whose level
// is filtered out.
//
// Every channel is made through the module's class-id table over a root service locator,
// as a host makes them. Channels that write files are measured the same way: make the
// channel in MakeChain's switch and add a benchmark that names it.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "../oxa/source/system/source/class_id_tables.h"
#include "oxa/iobject_factory.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/ifile_channel_factory.h"
#include "oxa/tracer/irotate_file_channel_factory.h"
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

enum class Chain { kMemory, kFormattedMemory, kFile, kFileEx, kRotatingFile };

// A folder for the trace files of one benchmark, removed with them.
struct TraceFolder {
  std::string path;
  TraceFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/oxa_trace_bench_XXXXXX";
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TraceFolder() {
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
          unlink((path + "/" + e->d_name).c_str());
      closedir(d);
    }
    rmdir(path.c_str());
  }
  std::u16string File(const char* name) const {
    const std::string full = path + "/" + name;
    return std::u16string(full.begin(), full.end());
  }
};

// A tracer of its own (not the root locator's) with its root channel chain.
struct Tracing {
  TraceFolder folder;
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
      case Chain::kFile:
      case Chain::kFileEx: {
        objptr_t<tracer::IFileChannelFactory> factory = Make<tracer::IFileChannelFactory>(
            root.get(), chain == Chain::kFile ? tracer::kClsidFileChannelFactory : tracer::kClsidFileChannelExFactory);
        factory->CreateChannel(folder.File("bench.log").c_str(), top.receive_typed());
        break;
      }
      case Chain::kRotatingFile: {
        objptr_t<tracer::IRotateFileChannelFactory> factory =
            Make<tracer::IRotateFileChannelFactory>(root.get(), tracer::kClsidRotateFileChannelFactory);
        tracer::RotateFileChannelSettings settings;
        const std::u16string path = folder.File("");
        settings.folder = path.c_str();
        settings.namePrefix = u"bench_";
        settings.maxFileSize = 4u << 20;
        settings.maxFileCount = 3;
        factory->CreateChannel(&settings, top.receive_typed());
        break;
      }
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

// Lines into trace files: one write call per line on the caller's thread, or a copy into
// the writer thread's buffer; the rotating series switches files every 4 MiB.
void FileBenchmark(benchmark::State& state, Chain chain) {
  static Tracing* tracing = nullptr;
  if (state.thread_index() == 0) tracing = new Tracing(chain);
  for (auto _ : state) WriteLine(tracing->tracer.get(), ITracer::kInfo);
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete tracing;  // the writer thread drains its buffer here
    tracing = nullptr;
  }
}

void BM_LineToFileChannel(benchmark::State& state) { FileBenchmark(state, Chain::kFile); }
BENCHMARK(BM_LineToFileChannel)->Threads(1)->Threads(4)->UseRealTime();

void BM_LineToFileChannelEx(benchmark::State& state) { FileBenchmark(state, Chain::kFileEx); }
BENCHMARK(BM_LineToFileChannelEx)->Threads(1)->Threads(4)->UseRealTime();

void BM_LineToRotatingFileChannel(benchmark::State& state) { FileBenchmark(state, Chain::kRotatingFile); }
BENCHMARK(BM_LineToRotatingFileChannel)->Threads(1)->Threads(4)->UseRealTime();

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
