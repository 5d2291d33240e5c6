#include "oxa/remoting/remoting_descriptors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../../oxa/source/system/source/class_id_tables.h"
#include "oxa/ibinary_serializer.h"
#include "oxa/rtl/object.h"
#include "oxa/serialization/serobj_sync_registrar.h"
#include "support/service_locator.h"

namespace oxa::remoting {
namespace {

using Bytes = std::vector<std::uint8_t>;
using transport::TransportProviderSettings;

template <class T>
const SerObjDescriptor* D() {
  return GetSerDescriptor<T>();
}

struct Field {
  std::uint32_t type;
  std::string name;
  std::uint32_t flags;
  std::uint32_t offset;
  std::uint32_t size;
};

std::vector<Field> FieldsOf(const SerObjDescriptor* d) {
  std::vector<Field> out;
  for (const SerFieldDescriptor* f = d->fields; !f->IsEnd(); ++f)
    out.push_back({f->type, f->name ? f->name : "<base>", f->flags, f->offset, f->size});
  return out;
}

bool operator==(const Field& a, const Field& b) {
  return a.type == b.type && a.name == b.name && a.flags == b.flags && a.offset == b.offset && a.size == b.size;
}

TEST(RemotingDescriptors, IdsNamesAndFieldTables) {
  struct Case {
    const SerObjDescriptor* descriptor;
    std::uint32_t serId;
    std::string name;
    std::vector<Field> fields;
  };
  using Tcp = TcpTransportConnectionInfo;
  using Uds = UdsTransportConnectionInfo;
  using Settings = ThreadBasedORPCServerFactorySettings;
  const std::uint32_t str = sizeof(string8_t);
  const Case cases[] = {
      {D<TransportProviderSettings>(), 0xdfa803eeu, "TransportProviderSettings", {}},
      {D<Settings>(),
       0xac96e8fau,
       "ThreadBasedORPCServerFactorySettings",
       {{0x12, "maxProcessorThreads", 0, offsetof(Settings, maxProcessorThreads), 4},
        {0x12, "maxRequestQueueLength", 0, offsetof(Settings, maxRequestQueueLength), 4},
        {0x26, "limitPerServer", 0, offsetof(Settings, limitPerServer), sizeof(bool)}}},
      {D<TransportConnectionInfo>(), 0xe9df2714u, "TransportConnectionInfo", {}},
      {D<Tcp>(),
       0x56428f2cu,
       "TcpTransportConnectionInfo",
       {{0xe9df2714u, "<base>", 0x20040080u, 0, 0},
        {0x21, "localAddress", 0, offsetof(Tcp, localAddress), str},
        {0x11, "localPort", 0, offsetof(Tcp, localPort), 2},
        {0x21, "remoteAddress", 0, offsetof(Tcp, remoteAddress), str},
        {0x11, "remotePort", 0, offsetof(Tcp, remotePort), 2}}},
      {D<Uds>(),
       0x27117c3bu,
       "UdsTransportConnectionInfo",
       {{0xe9df2714u, "<base>", 0x20040080u, 0, 0}, {0x21, "path", 0, offsetof(Uds, path), str}}},
  };
  const SerObjDescriptor* const* registered = RemotingDescriptors();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(registered[i], c.descriptor);
    EXPECT_EQ(c.descriptor->serId, c.serId);
    EXPECT_EQ(c.descriptor->name, c.name);
    EXPECT_EQ(FieldsOf(c.descriptor), c.fields);
  }
  EXPECT_EQ(registered[std::size(cases)], nullptr);
  // The base entry names the base's descriptor through its nested type description.
  const SerFieldDescriptor& base = D<Tcp>()->fields[0];
  ASSERT_NE(base.TypeDescriptor(), nullptr);
  EXPECT_EQ(base.TypeDescriptor()->kind, 2);
  EXPECT_EQ(base.TypeDescriptor()->flags, 0x20040080u);
  EXPECT_EQ(base.CachedDescriptor(), D<TransportConnectionInfo>());
}

TEST(RemotingDescriptors, ValueOperations) {
  test::CountingAllocator a;
  test::CountingAllocator b;
  const SerObjDescriptorHelper* settingsHelper = D<ThreadBasedORPCServerFactorySettings>()->helper;
  auto* settings = static_cast<ThreadBasedORPCServerFactorySettings*>(settingsHelper->Create(nullptr, &a));
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->maxProcessorThreads, 8u);
  EXPECT_EQ(settings->maxRequestQueueLength, 10000u);
  EXPECT_FALSE(settings->limitPerServer);
  ThreadBasedORPCServerFactorySettings other{1, 2, true};
  settingsHelper->Assign(&other, settings);
  EXPECT_EQ(settings->maxRequestQueueLength, 2u);
  EXPECT_TRUE(settings->limitPerServer);
  EXPECT_EQ(settingsHelper->Move(&other, settings), 0);
  settingsHelper->Destroy(settings);
  a.Free(settings);

  // No structure moves; a null place constructs nothing.
  for (const SerObjDescriptor* const* d = RemotingDescriptors(); *d; ++d) {
    (*d)->helper->Construct(nullptr, nullptr);
    EXPECT_EQ((*d)->helper->Move(nullptr, nullptr), 0);
  }

  // A copy's strings use the source strings' allocator, whatever allocator its own memory
  // came from.
  TcpTransportConnectionInfo source;
  source.localAddress = string8_t("10.0.0.1 with a text beyond the inline buffer", &a);
  source.localPort = 1;
  source.remoteAddress = string8_t("10.0.0.2 with a text beyond the inline buffer", &a);
  source.remotePort = 2;
  const SerObjDescriptorHelper* tcpHelper = D<TcpTransportConnectionInfo>()->helper;
  const int before = a.live.load();
  auto* copy = static_cast<TcpTransportConnectionInfo*>(tcpHelper->Create(&source, &b));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(b.live.load(), 1);
  EXPECT_EQ(a.live.load(), before + 2);
  EXPECT_EQ(copy->localAddress.view(), source.localAddress.view());
  EXPECT_EQ(copy->remotePort, 2);
  tcpHelper->Destroy(copy);
  EXPECT_EQ(a.live.load(), before);
  b.Free(copy);

  // An allocator that refuses gives null and constructs nothing.
  b.failAllocate = true;
  EXPECT_EQ(tcpHelper->Create(&source, &b), nullptr);
  EXPECT_EQ(a.live.load(), before);

  UdsTransportConnectionInfo path;
  UdsTransportConnectionInfo assigned;
  path.path = string8_t("/run/user/1000/app/agent.sock", &a);
  D<UdsTransportConnectionInfo>()->helper->Assign(&path, &assigned);
  EXPECT_EQ(assigned.path.view(), "/run/user/1000/app/agent.sock");
}

TEST(RemotingDescriptors, VectorHelpers) {
  types::vector_t<string16_t> strings;
  const SerVectorHelper& s = kString16VectorHelper;
  ASSERT_EQ(s.Resize(&strings, 3), sOk);
  strings[0] = u"first";
  strings[1] = u"second, long enough for the heap";
  strings[2] = u"third, long enough for the heap";
  ASSERT_EQ(s.Resize(&strings, 1), sOk);
  std::uint32_t count = 0;
  ASSERT_EQ(s.GetSize(&strings, &count), sOk);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(strings[0].view(), u"first");
  ASSERT_EQ(s.Resize(&strings, 3), sOk);
  EXPECT_TRUE(strings[1].empty());
  EXPECT_TRUE(strings[2].empty());
  EXPECT_EQ(strings[2].get_allocator(), nullptr);
  void* element = nullptr;
  EXPECT_EQ(s.GetElement(&strings, 3, &element), eInvalidArgument);
  EXPECT_EQ(element, nullptr);
  ASSERT_EQ(s.GetElement(&strings, 2, &element), sOk);
  EXPECT_EQ(element, &strings[2]);
  EXPECT_EQ(s.Resize(nullptr, 1), eInvalidArgument);
  EXPECT_EQ(s.GetSize(&strings, nullptr), eInvalidArgument);

  struct Case {
    const SerVectorHelper* helper;
    const SerObjDescriptor* element;
    std::uint32_t size;
  };
  const Case cases[] = {
      {&kGuidVectorHelper, nullptr, 16},
      {&kScheduleDescriptorVectorHelper, D<scheduler::ScheduleDescriptor>(), sizeof(scheduler::ScheduleDescriptor)},
      {&kString16VectorHelper, nullptr, sizeof(string16_t)},
  };
  for (const Case& c : cases) {
    const SerObjDescriptor* d = reinterpret_cast<const SerObjDescriptor*>(1);
    EXPECT_EQ(c.helper->GetElementDescriptor(&d), c.element ? sOk : eNotFound);
    if (c.element) {
      EXPECT_EQ(d, c.element);
    }
    std::uint32_t size = 0;
    EXPECT_EQ(c.helper->GetElementSize(&size), sOk);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(c.helper->GetElementDescriptor(nullptr), eInvalidArgument);
    EXPECT_EQ(c.helper->GetElementSize(nullptr), eInvalidArgument);
  }

  types::vector_t<guid_t> guids;
  ASSERT_EQ(kGuidVectorHelper.Resize(&guids, 2), sOk);
  EXPECT_EQ(guids[1], guid_t{});
  types::vector_t<scheduler::ScheduleDescriptor> schedules;
  ASSERT_EQ(kScheduleDescriptorVectorHelper.Resize(&schedules, 1), sOk);
  EXPECT_EQ(schedules[0].scheduleId, 0);
  EXPECT_TRUE(schedules[0].schedule.empty());
  // Beyond the vector's limit: out of memory, the elements kept.
  EXPECT_EQ(kScheduleDescriptorVectorHelper.Resize(&schedules, 0xffffffffu), eOutOfMemory);
  EXPECT_EQ(schedules.size(), 1u);
}

// Through the binary serializer, as the structures travel between processes.
class RemotingStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(registrar.Init(), sOk);
    for (const SerObjDescriptor* const* d = RemotingDescriptors(); *d; ++d) registrar.RegisterMetaInfo(*d);
    locator.services.push_back({iid_of<IMetaInfoProvider>, &registrar});
    objptr_t<IObjectFactory> factory;
    ASSERT_EQ(services::GetSerializationObjectFactory(&locator, kClsidBinarySerializer, factory.receive_typed()), sOk);
    ASSERT_EQ(factory->CreateInstance(&locator, iid_of<IBinarySerializer>, serializer.receive()), sOk);
  }
  void TearDown() override {
    serializer = nullptr;
    registrar.Destroy();
  }

  Bytes Write(const void* object, const SerObjDescriptor* d) {
    void* buffer = nullptr;
    std::uint32_t size = 0;
    EXPECT_EQ(serializer->Serialize(object, d, &locator.allocator, &buffer, &size), sOk);
    Bytes out(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + size);
    locator.allocator.Free(buffer);
    return out;
  }
  // Reads a stream whose type the serializer finds by its id.
  anydescrptr_holder_t Read(const Bytes& bytes) {
    const types::range_t<const std::uint8_t*> input(bytes.data(), bytes.data() + bytes.size());
    anydescrptr_holder_t holder;
    std::uint32_t consumed = 0;
    EXPECT_EQ(serializer->DeserializeEx(&input, &holder, &consumed, 0), sOk);
    EXPECT_EQ(consumed, bytes.size());
    return holder;
  }

  test::ServiceLocator locator;
  AutoObject<SerobjSyncRegistrar> registrar;
  objptr_t<IBinarySerializer> serializer;
};

TEST_F(RemotingStreams, BytesAndRoundTrips) {
  const ThreadBasedORPCServerFactorySettings settings;
  const Bytes settingsBytes = Write(&settings, D<ThreadBasedORPCServerFactorySettings>());
  EXPECT_EQ(settingsBytes, (Bytes{0x01, 0x00, 0x00, 0x00, 0x8a, 0xe4, 0xdb, 0xd1, 0x7a, 0x08, 0xce, 0x10, 0x00}));
  const ThreadBasedORPCServerFactorySettings changed{3, 77, true};
  anydescrptr_holder_t readSettings = Read(Write(&changed, D<ThreadBasedORPCServerFactorySettings>()));
  ASSERT_EQ(readSettings.descriptor(), D<ThreadBasedORPCServerFactorySettings>());
  const auto* s = static_cast<const ThreadBasedORPCServerFactorySettings*>(readSettings.object());
  EXPECT_EQ(s->maxProcessorThreads, 3u);
  EXPECT_EQ(s->maxRequestQueueLength, 77u);
  EXPECT_TRUE(s->limitPerServer);

  const TransportProviderSettings empty;
  EXPECT_EQ(Write(&empty, D<TransportProviderSettings>()), (Bytes{0x01, 0x00, 0x00, 0x00, 0x8d, 0xfd, 0xa0, 0x87, 0x6e}));

  TcpTransportConnectionInfo tcp;
  tcp.localAddress = "127.0.0.1";
  tcp.localPort = 8080;
  tcp.remoteAddress = "::1";
  tcp.remotePort = 443;
  const Bytes tcpBytes = Write(&tcp, D<TcpTransportConnectionInfo>());
  // Header, id, the base part (an empty region behind its 4-byte length), then the fields.
  EXPECT_EQ(tcpBytes, (Bytes{0x01, 0x00, 0x00, 0x00, 0x85, 0xb2, 0x8a, 0x9e, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x09, '1',
                             '2', '7', '.', '0', '.', '0', '.', '1', 0x90, 0x1f, 0x03, ':', ':', '1', 0xbb, 0x01}));
  anydescrptr_holder_t readTcp = Read(tcpBytes);
  ASSERT_EQ(readTcp.descriptor(), D<TcpTransportConnectionInfo>());
  const auto* t = static_cast<const TcpTransportConnectionInfo*>(readTcp.object());
  EXPECT_EQ(t->localAddress.view(), "127.0.0.1");
  EXPECT_EQ(t->localPort, 8080);
  EXPECT_EQ(t->remoteAddress.view(), "::1");
  EXPECT_EQ(t->remotePort, 443);

  UdsTransportConnectionInfo uds;
  uds.path = "/run/user/1000/app/agent.sock";
  anydescrptr_holder_t readUds = Read(Write(&uds, D<UdsTransportConnectionInfo>()));
  ASSERT_EQ(readUds.descriptor(), D<UdsTransportConnectionInfo>());
  EXPECT_EQ(static_cast<const UdsTransportConnectionInfo*>(readUds.object())->path.view(), uds.path.view());
}

}  // namespace
}  // namespace oxa::remoting
