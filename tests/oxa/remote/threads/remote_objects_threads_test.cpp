// Remote objects used from several threads: one export of an object registered
// concurrently, a proxy handed out again while its final release runs, calls through one
// proxy, and a proxy/stub factory's first use of the serializer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../loopback_link.h"
#include "../shapes_interface.h"
#include "oxa/rtl/module_counter.h"
#include "support/run_on_threads.h"

namespace {

using namespace oxa;
using namespace oxa::remoting;
using namespace oxa::remote_test;
using shapes::IShapes;

using oxa::test::RunOnThreads;

constexpr int kThreads = 8;

// Counts its pings atomically.
class PingCounter : public shapes::Shapes {
 public:
  result_t Ping() override {
    ++count;
    return sOk;
  }
  std::atomic<int> count{0};
};

TEST(RemoteObjectsThreads, ConcurrentExportsOfOneObjectShareOneStub) {
  LinkEnd end({&shapes::ps::kShapesTable});
  PingCounter served;
  constexpr int kEach = 200;
  std::vector<std::uint64_t> handles(kThreads);
  std::atomic<int> mismatches{0};
  RunOnThreads(kThreads, [&](int t) {
    for (int i = 0; i < kEach; ++i) {
      std::uint64_t h = 0;
      if (end.registry->RegisterStub(iid_of<IShapes>, static_cast<IShapes*>(&served), &h) < 0) ++mismatches;
      if (i == 0)
        handles[t] = h;
      else if (h != handles[t])
        ++mismatches;
    }
  });
  EXPECT_EQ(mismatches, 0);
  for (std::uint64_t h : handles) EXPECT_EQ(h, handles[0]);
  EXPECT_EQ(served.refs, 1);  // one stub
  // The count is every registration: one release short keeps the stub.
  EXPECT_EQ(end.registry->ReleaseStub(handles[0], kThreads * kEach - 1), sOk);
  EXPECT_EQ(served.refs, 1);
  EXPECT_EQ(end.registry->ReleaseStub(handles[0], 1), sOk);
  EXPECT_EQ(served.refs, 0);
}

TEST(RemoteObjectsThreads, EveryArrivalOfAHandleIsGivenBackOnce) {
  LinkEnd client({&shapes::ps::kShapesTable});
  LinkEnd server({&shapes::ps::kShapesTable});
  LinkEnd::Link(client, server);
  PingCounter served;
  constexpr int kEach = 300;
  // The server holds one reference of the peer for every arrival the client will see.
  std::uint64_t handle = 0;
  for (int i = 0; i < kThreads * kEach; ++i) handle = server.Export<IShapes>(&served);
  const std::int32_t modules = oxa::detail::ModuleObjectCount();

  // Arrivals race with final releases: a proxy whose count reached 0 is handed out again
  // before its release reaches the registry.
  std::atomic<int> failures{0};
  RunOnThreads(kThreads, [&](int) {
    for (int i = 0; i < kEach; ++i) {
      void* proxy = nullptr;
      if (client.registry->CreateProxy(handle, &client, iid_of<IShapes>, &proxy) < 0 || !proxy) {
        ++failures;
        continue;
      }
      if (i % 16 == 0 && static_cast<IShapes*>(proxy)->Ping() < 0) ++failures;
      static_cast<IShapes*>(proxy)->Release();
    }
  });
  EXPECT_EQ(failures, 0);

  std::uint64_t givenBack = 0;
  for (const auto& [h, count] : client.Releases()) {
    EXPECT_EQ(h, handle);
    givenBack += count;
  }
  EXPECT_EQ(givenBack, static_cast<std::uint64_t>(kThreads * kEach));
  EXPECT_EQ(served.refs, 0);  // the server's stub went with the last reference
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), modules);  // no proxy left
  EXPECT_EQ(served.count, kThreads * ((kEach + 15) / 16));
}

TEST(RemoteObjectsThreads, CallsThroughOneProxyFromManyThreads) {
  LinkEnd client({&shapes::ps::kShapesTable});
  LinkEnd server({&shapes::ps::kShapesTable});
  LinkEnd::Link(client, server);
  for (LinkEnd* end : {&client, &server}) end->process.Describe(oxa::GetSerDescriptor<shapes::Point>());
  PingCounter served;
  IShapes* proxy = client.Import<IShapes>(server.Export<IShapes>(&served));
  constexpr int kEach = 200;
  std::atomic<int> wrong{0};
  RunOnThreads(kThreads, [&](int t) {
    for (int i = 0; i < kEach; ++i) {
      shapes::Point point{t, i, shapes::Wide("t")};
      if (proxy->Ping() != sOk || proxy->Scale(2, point) != sOk || point.x != 2 * t || point.y != 2 * i) ++wrong;
    }
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(served.count, kThreads * kEach);
  proxy->Release();
  EXPECT_EQ(served.refs, 0);
}

// A serializer that only counts its references.
class CountedSerializer : public oxa::test::Counted<IBinarySerializer> {
 public:
  result_t Serialize(const void*, const SerObjDescriptor*, IAllocator*, void**, std::uint32_t*) override {
    return eNotImplemented;
  }
  result_t SerializeEx(const serobj_t*, IAllocator*, void**, std::uint32_t*, std::uint32_t) override {
    return eNotImplemented;
  }
  result_t Deserialize(const void*, std::uint32_t, void**, const SerObjDescriptor*) override {
    return eNotImplemented;
  }
  result_t DeserializeEx(const types::range_t<const std::uint8_t*>*, anydescrptr_holder_t*, std::uint32_t*,
                         std::uint32_t) override {
    return eNotImplemented;
  }
};

TEST(RemoteObjectsThreads, FactoryKeepsOneSerializerReferenceAfterRacingFirstUses) {
  LinkEnd end({});
  CountedSerializer serializer;
  oxa::test::ServiceLocator locator;
  locator.services.push_back({iid_of<IBinarySerializer>, &serializer});
  for (int round = 0; round < 20; ++round) {
    objptr_t<IPSFactory> factory;
    ASSERT_EQ(CreatePSFactory(&locator, shapes::ps::kShapesTable, factory.receive_typed()), sOk);
    std::atomic<int> failures{0};
    RunOnThreads(kThreads, [&](int) {
      void* proxy = nullptr;
      if (factory->CreateProxyObject(iid_of<IShapes>, &end, 900, 0, &proxy) < 0) {
        ++failures;
        return;
      }
      // Made outside the registry: its release gives the peer one reference back.
      static_cast<IShapes*>(proxy)->Release();
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(serializer.refs, 1);  // the factory's
    factory = nullptr;
    EXPECT_EQ(serializer.refs, 0);
  }
}

}  // namespace
