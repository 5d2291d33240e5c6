// Asynchronous processing over the real thread manager and the scheduler's own pool:
// every fired schedule is delivered by a task of its own, and stopping waits for them.
// Real threads, so only generous bounds on waiting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "../class_id_tables.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/ishutdown.h"
#include "oxa/istorage_serializer.h"
#include "oxa/ithread_manager.h"
#include "oxa/ithread_manager_construct.h"
#include "oxa/ixml_storage_factory.h"
#include "oxa/rtl/datetime.h"
#include "oxa/scheduler/ischeduler.h"
#include "oxa/scheduler/ischeduler_construct.h"
#include "oxa/scheduler/ischeduler_settings.h"
#include "oxa/serialization/core_descriptors.h"
#include "oxa/system/file_persistent_storage.h"
#include "scheduler_fakes.h"

namespace {

using namespace oxa::scheduler;
using oxa::objptr_t;

constexpr std::int64_t kSecond = 10000000;
const std::int64_t kStart = oxa::datetime::TimeFromComponents(0, 0, 12, 7, 4, 124);

template <class I>
objptr_t<I> Make(oxa::clsid_t clsid, oxa::IServiceLocator* locator) {
  objptr_t<oxa::IObjectFactory> factory;
  EXPECT_EQ(oxa::services::GetModuleObjectFactory(locator, clsid, factory.receive_typed()), 0);
  objptr_t<I> object;
  if (factory) EXPECT_EQ(factory->CreateInstance(locator, oxa::iid_of<I>, object.receive()), 0);
  return object;
}

TEST(SchedulerAsync, DeliversOnItsPoolAndStopWaitsForTheDeliveries) {
  scheduler_test::FakeClock clock;
  clock.now = kStart;
  oxa::datetime::ScopedClockProvider scope(clock);
  oxa::AutoObject<scheduler_test::Allocator> allocator;
  oxa::AutoObject<scheduler_test::RecordingTracer> tracer;
  oxa::AutoObject<scheduler_test::FakeTimer> timer;
  oxa::AutoObject<scheduler_test::TestLocator> locator;
  oxa::AutoObject<scheduler_test::CountingReceiver> receiver;
  locator.Put(oxa::iid_of<oxa::IAllocator>, &allocator);
  locator.Put(oxa::iid_of<oxa::ITracer>, &tracer);
  locator.Put(oxa::iid_of<oxa::ITimer>, &timer);

  auto manager = Make<oxa::IThreadManager>(oxa::kClsidThreadManager, &locator);
  ASSERT_TRUE(manager);
  objptr_t<oxa::IThreadManagerConstruct> construct;
  ASSERT_EQ(manager->QueryInterface(oxa::iid_of<oxa::IThreadManagerConstruct>, construct.receive()), 0);
  oxa::ThreadManagerSettings settings{};
  settings.maximumThreads = 16;
  settings.idleTimeout = 1000;
  ASSERT_EQ(construct->Init(&settings), 0);
  construct.reset();
  locator.Put(oxa::iid_of<oxa::IThreadManager>, manager.get());

  auto descriptors = Make<oxa::IMetaInfoProvider>(kClsidSchedulerMetaInfoDescriptors, &locator);
  locator.Put(oxa::iid_of<oxa::IMetaInfoProvider>, descriptors.get());
  auto serializer = Make<oxa::IStorageSerializer>(oxa::kClsidStorageSerializer, &locator);
  locator.Put(oxa::iid_of<oxa::IStorageSerializer>, serializer.get());
  auto xml = Make<oxa::IXmlStorageFactory>(oxa::kClsidXmlStorageFactory, &locator);
  char name[] = "/tmp/scheduler_async_XXXXXX";
  ASSERT_TRUE(mkdtemp(name));
  const std::string file = std::string(name) + "/persistent.xml";
  oxa::string16_t path;
  for (char c : file) path.push_back(static_cast<char16_t>(c));
  objptr_t<oxa::IPersistentStorage> storage;
  ASSERT_EQ(oxa::CreateFilePersistentStorage(xml.get(), path, storage.receive_typed()), 0);
  locator.Put(oxa::iid_of<oxa::IPersistentStorage>, storage.get());

  {
    auto scheduler = Make<IScheduler>(kClsidScheduler, &locator);
    ASSERT_TRUE(scheduler);
    objptr_t<ISchedulerConstruct> schedulerConstruct;
    ASSERT_EQ(scheduler->QueryInterface(oxa::iid_of<ISchedulerConstruct>, schedulerConstruct.receive()), 0);
    SchedulerSettings async;
    async.asyncConcurrentSchedulesProcessing = true;
    ASSERT_EQ(schedulerConstruct->Construct(async), 0);
    objptr_t<ISchedulerSettings> schedulerSettings;
    ASSERT_EQ(scheduler->QueryInterface(oxa::iid_of<ISchedulerSettings>, schedulerSettings.receive()), 0);
    SchedulerSettings read;
    ASSERT_EQ(schedulerSettings->GetSettings(&read), 0);
    EXPECT_TRUE(read.asyncConcurrentSchedulesProcessing);

    oxa::guid_t id;
    id.data[3] = 7;
    ASSERT_EQ(scheduler->AttachReceiver(id, &receiver), 0);
    for (std::uint32_t s = 1; s <= 8; ++s) {
      SecondsSchedule every;
      every.periodInSeconds = 60;
      every.timeType = 1;
      ASSERT_EQ(scheduler->SetSchedule(id, s, oxa::anydescrptr_t(&every, oxa::GetSerDescriptor<SecondsSchedule>(), nullptr)),
                0);
    }
    clock.now = kStart + 61 * kSecond;
    ASSERT_EQ(scheduler->PumpScheduleEvents(), 0);
    // Stopping cancels what is still queued and waits for what runs; a delivery either
    // happened once or was cancelled.
    int delivered = 0;
    for (int i = 0; i < 2000 && delivered < 8; ++i) {
      delivered = 0;
      for (std::uint32_t s = 1; s <= 8; ++s) delivered += receiver.Calls(s);
      if (delivered < 8) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(delivered, 8);
    ASSERT_EQ(scheduler->StopScheduling(), 0);
    for (std::uint32_t s = 1; s <= 8; ++s) EXPECT_EQ(receiver.Calls(s), 1);
  }

  objptr_t<oxa::IShutdown> shutdown;
  if (manager->QueryInterface(oxa::iid_of<oxa::IShutdown>, shutdown.receive()) == 0) shutdown->Shutdown();
  shutdown.reset();
  storage.reset();
  locator.Clear();
  manager.reset();
  std::remove(file.c_str());
  rmdir(name);
}

}  // namespace
