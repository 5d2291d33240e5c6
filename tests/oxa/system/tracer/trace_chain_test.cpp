// A host's chain, made through the module's class ids as the application loader makes it:
// tracer -> formatting channel -> demultiplexor -> memory channel (and a recording one).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "class_id_tables.h"
#include "oxa/iobject_factory.h"
#include "oxa/rtl/trace_stream.h"
#include "oxa/tracer/idemultiplexor_channel_configurator.h"
#include "oxa/tracer/iformatting_channel_configurator.h"
#include "oxa/tracer/imemory_channel_configurator.h"
#include "oxa/tracer/itracer_configurator.h"
#include "tracer_fakes.h"

namespace {

using namespace oxa;
using namespace oxa::tracer;

template <class I>
objptr_t<I> Make(IServiceLocator* locator, clsid_t clsid) {
  objptr_t<IObjectFactory> factory;
  objptr_t<I> object;
  EXPECT_EQ(services::GetModuleObjectFactory(locator, clsid, factory.receive_typed()), sOk) << std::hex << clsid;
  if (factory) EXPECT_EQ(factory->CreateInstance(locator, iid_of<I>, object.receive()), sOk) << std::hex << clsid;
  return object;
}

TEST(TraceChain, ALineTravelsFromTheTraceStreamIntoMemory) {
  test::FakeLocator locator;
  test::RecordingChannel recording;
  {
    auto tracer = Make<ITracer>(&locator, kClsidTracer);
    auto formatting = Make<IFormattingChannelConfigurator>(&locator, kClsidFormattingChannel);
    auto demux = Make<IDemultiplexorChannelConfigurator>(&locator, kClsidDemultiplexorChannel);
    auto memory = Make<IMemoryChannelConfigurator>(&locator, kClsidMemoryChannel);
    auto console = Make<IChannel>(&locator, kClsidConsoleChannel);
    ASSERT_TRUE(tracer && formatting && demux && memory && console);

    objptr_t<IChannel> memoryChannel, demuxChannel, formattingChannel;
    ASSERT_EQ(memory->QueryInterface(iid_of<IChannel>, memoryChannel.receive()), sOk);
    ASSERT_EQ(demux->QueryInterface(iid_of<IChannel>, demuxChannel.receive()), sOk);
    ASSERT_EQ(formatting->QueryInterface(iid_of<IChannel>, formattingChannel.receive()), sOk);
    ASSERT_EQ(demux->AddChannel(memoryChannel.get()), sOk);
    ASSERT_EQ(demux->AddChannel(&recording), sOk);
    ASSERT_EQ(formatting->SetFormat("%p\\t"), sOk);
    ASSERT_EQ(formatting->SetChannel(demuxChannel.get()), sOk);
    objptr_t<ITracerConfigurator> configurator;
    ASSERT_EQ(tracer->QueryInterface(iid_of<ITracerConfigurator>, configurator.receive()), sOk);
    ASSERT_EQ(configurator->SetRootChannel(formattingChannel.get()), sOk);
    ASSERT_EQ(configurator->SetMaxLevel(ITracer::kInfo), sOk);

    for (ITracer::TraceLevel level : {ITracer::kError, ITracer::kDebug, ITracer::kInfo}) {
      char* buffer = nullptr;
      if (tracer->CreateMessage(level, &buffer, 512) != sOk) continue;
      detail::TraceStream s(tracer.get(), buffer, 512);
      s << "kv_st\t" << "Insert: result = " << std::hex << 0x8000004au;
      s.Commit();
    }

    char* data = nullptr;
    ASSERT_EQ(memory->GetBuffer(&data), sOk);
    const std::string expected =
        "ERR\tkv_st\tInsert: result = 8000004a\nINF\tkv_st\tInsert: result = 8000004a\nEnd of trace";
    EXPECT_EQ(std::string(data, expected.size()), expected);
    ASSERT_EQ(recording.Lines().size(), 2u);
    EXPECT_EQ(recording.Lines()[1].prefix, "INF\t");

    ASSERT_EQ(configurator->SetRootChannel(nullptr), sOk);
    ASSERT_EQ(demux->RemoveChannel(&recording), sOk);
  }
  EXPECT_EQ(locator.allocator.live.load(), 0);
  EXPECT_EQ(recording.refs.load(), 0);
}

}  // namespace
