// The scheduler service over a fake clock, a fake timer and a storage file: deliveries,
// the timer's delays, receivers that are missing, persistence across a restart, refused
// schedules and shutdown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../class_id_tables.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/istorage_serializer.h"
#include "oxa/ixml_storage_factory.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/text_conversion.h"
#include "oxa/scheduler/ischedule_conditions_checker.h"
#include "oxa/scheduler/ischeduler.h"
#include "oxa/scheduler/ischeduler_construct.h"
#include "oxa/serialization/core_descriptors.h"
#include "oxa/system/file_persistent_storage.h"
#include "oxa/ishutdown.h"
#include "scheduler_fakes.h"

namespace {

using namespace oxa::scheduler;
using oxa::objptr_t;
using scheduler_test::CountingReceiver;

constexpr std::int64_t kSecond = 10000000;
constexpr std::int64_t kEpoch = oxa::datetime::kEpochDifference;
const std::int64_t kStart = oxa::datetime::TimeFromComponents(0, 0, 12, 7, 4, 124);  // 7 May 2024 12:00 UTC

oxa::guid_t Id(std::uint8_t first) {
  oxa::guid_t id;
  id.data[0] = first;
  id.data[15] = 0x5a;
  return id;
}

template <class Kind>
oxa::anydescrptr_t Holder(Kind& k) {
  return oxa::anydescrptr_t(&k, oxa::GetSerDescriptor<Kind>(), nullptr);
}

ExactTimeSchedule ExactAt(std::int64_t ticks, std::uint32_t flags = 0) {
  ExactTimeSchedule e;
  e.exactTime = ticks + kEpoch;
  e.timeType = 1;
  e.flags = flags;
  return e;
}

objptr_t<oxa::IObjectFactory> Factory(oxa::clsid_t clsid, oxa::IServiceLocator* locator) {
  objptr_t<oxa::IObjectFactory> factory;
  EXPECT_EQ(oxa::services::GetModuleObjectFactory(locator, clsid, factory.receive_typed()), 0) << std::hex << clsid;
  return factory;
}

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.now = kStart;
    char name[] = "/tmp/scheduler_test_XXXXXX";
    ASSERT_TRUE(mkdtemp(name));
    folder = name;
    file = folder + "/persistent.xml";
    locator.Put(oxa::iid_of<oxa::IAllocator>, &allocator);
    locator.Put(oxa::iid_of<oxa::ITracer>, &tracer);
    locator.Put(oxa::iid_of<oxa::ITimer>, &timer);
    // The descriptors of the scheduler's structures, for the storage serializer.
    objptr_t<oxa::IMetaInfoProvider> descriptors;
    ASSERT_EQ(Factory(kClsidSchedulerMetaInfoDescriptors, &locator)
                  ->CreateInstance(&locator, oxa::iid_of<oxa::IMetaInfoProvider>, descriptors.receive()),
              0);
    locator.Put(oxa::iid_of<oxa::IMetaInfoProvider>, descriptors.get());
    objptr_t<oxa::IStorageSerializer> serializer;
    ASSERT_EQ(Factory(oxa::kClsidStorageSerializer, &locator)
                  ->CreateInstance(&locator, oxa::iid_of<oxa::IStorageSerializer>, serializer.receive()),
              0);
    locator.Put(oxa::iid_of<oxa::IStorageSerializer>, serializer.get());
    OpenStorage();
  }
  void TearDown() override {
    scheduler.reset();
    locator.Clear();
    std::remove(file.c_str());
    rmdir(folder.c_str());
  }

  // A fresh storage over the file, as a new process would open it.
  void OpenStorage() {
    objptr_t<oxa::IXmlStorageFactory> xml;
    ASSERT_EQ(Factory(oxa::kClsidXmlStorageFactory, &locator)
                  ->CreateInstance(&locator, oxa::iid_of<oxa::IXmlStorageFactory>, xml.receive()),
              0);
    oxa::string16_t path;
    for (char c : file) path.push_back(static_cast<char16_t>(c));
    objptr_t<oxa::IPersistentStorage> storage;
    ASSERT_EQ(oxa::CreateFilePersistentStorage(xml.get(), path, storage.receive_typed()), 0);
    objptr_t<oxa::IStorage> asNode;
    ASSERT_EQ(storage->QueryInterface(oxa::iid_of<oxa::IStorage>, asNode.receive()), 0);
    locator.Put(oxa::iid_of<oxa::IPersistentStorage>, storage.get());
  }

  objptr_t<IScheduler> Create(oxa::result_t expected = 0) {
    objptr_t<IScheduler> s;
    EXPECT_EQ(Factory(kClsidScheduler, &locator)->CreateInstance(&locator, oxa::iid_of<IScheduler>, s.receive()),
              expected);
    return s;
  }

  // Ends the scheduler as a process end would: its final release saves the schedules.
  void Restart() {
    objptr_t<oxa::IShutdown> shutdown;
    ASSERT_EQ(scheduler->QueryInterface(oxa::iid_of<oxa::IShutdown>, shutdown.receive()), 0);
    EXPECT_EQ(shutdown->Shutdown(), 0);
    shutdown.reset();
    scheduler.reset();
    OpenStorage();
    scheduler = Create();
  }

  std::string FileText() {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  scheduler_test::FakeClock clock;
  oxa::datetime::ScopedClockProvider clockScope{clock};
  oxa::AutoObject<scheduler_test::Allocator> allocator;
  oxa::AutoObject<scheduler_test::RecordingTracer> tracer;
  oxa::AutoObject<scheduler_test::FakeTimer> timer;
  oxa::AutoObject<scheduler_test::TestLocator> locator;
  oxa::AutoObject<CountingReceiver> receiver;
  std::string folder, file;
  objptr_t<IScheduler> scheduler;
};

TEST_F(SchedulerTest, PersistsSchedulesAndAfterARestartFiresWhatWasDueAndKeepsTheRest) {
  scheduler = Create();
  ASSERT_TRUE(scheduler);
  ASSERT_EQ(scheduler->AttachReceiver(Id(1), &receiver), 0);
  // Due in an hour; catches up when missed, and goes once it has run.
  auto soon = ExactAt(kStart + 3600 * kSecond, 0x1 | 0x8);
  auto later = ExactAt(kStart + 10 * 86400 * kSecond);
  WeeklySchedule weekly;
  weekly.weekDays = 0x01;
  weekly.timeOfDay = 36000;
  weekly.timeType = 1;
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 1, Holder(soon)), 0);
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 2, Holder(later)), 0);
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 3, Holder(weekly)), 0);
  EXPECT_EQ(receiver.Calls(1), 0);

  Restart();
  ASSERT_TRUE(scheduler);
  const std::string text = FileText();
  EXPECT_NE(text.find("<schedules>"), std::string::npos) << text;
  EXPECT_NE(text.find("<descriptor"), std::string::npos) << text;

  // The process was down while the first schedule came due.
  clock.now = kStart + 2 * 3600 * kSecond;
  Restart();
  // The receiver attaches again after the start; what was due is delivered at once.
  ASSERT_EQ(scheduler->AttachReceiver(Id(1), &receiver), 0);
  EXPECT_EQ(receiver.Calls(1), 1);
  EXPECT_EQ(receiver.Calls(2), 0);
  EXPECT_EQ(receiver.Calls(3), 0);

  oxa::anydescrptr_t copy;
  EXPECT_EQ(scheduler->GetSchedule(Id(1), 1, &copy), oxa::eNotFound);
  ASSERT_EQ(scheduler->GetSchedule(Id(1), 2, &copy), 0);
  ASSERT_EQ(copy.descriptor(), oxa::GetSerDescriptor<ExactTimeSchedule>());
  EXPECT_EQ(static_cast<ExactTimeSchedule*>(copy.object())->exactTime, later.exactTime);
  // The stored copy got a window and a start: the whole day from the time it was set.
  EXPECT_EQ(static_cast<ExactTimeSchedule*>(copy.object())->conditions.duration, 86399u);
  EXPECT_EQ(static_cast<ExactTimeSchedule*>(copy.object())->conditions.scheduleFrom, kStart + kEpoch);

  oxa::types::vector_t<ScheduleDescriptor> list;
  ASSERT_EQ(scheduler->GetSchedules(Id(1), &list), 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].scheduleId, 2);
  EXPECT_EQ(list[0].nextFireTime, static_cast<std::uint64_t>(later.exactTime));
  EXPECT_EQ(list[1].scheduleId, 3);
  EXPECT_EQ(list[1].nextFireTime, static_cast<std::uint64_t>(oxa::datetime::TimeFromComponents(0, 0, 10, 13, 4, 124) + kEpoch));

  // The delivery is remembered across the next restart too.
  Restart();
  ASSERT_EQ(scheduler->AttachReceiver(Id(1), &receiver), 0);
  EXPECT_EQ(receiver.Calls(1), 1);
  EXPECT_EQ(scheduler->GetSchedule(Id(1), 1, &copy), oxa::eNotFound);
}

TEST_F(SchedulerTest, RefusesPeriodsOfZeroAndHoldersThatAreNoSchedule) {
  scheduler = Create();
  SecondsSchedule seconds;
  DailySchedule daily;
  daily.timeOfDay = 3600;
  oxa::ThreadPoolParams notASchedule;
  const oxa::anydescrptr_t wrong(&notASchedule, oxa::GetSerDescriptor<oxa::ThreadPoolParams>(), nullptr);
  EXPECT_EQ(scheduler->SetSchedule(Id(1), 1, Holder(seconds)), oxa::eInvalidArgument);
  EXPECT_EQ(scheduler->SetSchedule(Id(1), 2, Holder(daily)), oxa::eInvalidArgument);
  EXPECT_EQ(scheduler->SetSchedule(Id(1), 3, wrong), oxa::eInvalidArgument);
  EXPECT_EQ(scheduler->SetSchedule(Id(1), 4, oxa::anydescrptr_t()), oxa::eInvalidArgument);
  oxa::types::vector_t<ScheduleDescriptor> list;
  ASSERT_EQ(scheduler->GetSchedules(Id(1), &list), 0);
  EXPECT_TRUE(list.empty());
  seconds.periodInSeconds = 60;
  EXPECT_EQ(scheduler->SetSchedule(Id(1), 1, Holder(seconds)), 0);
}

TEST_F(SchedulerTest, TheTimerFollowsTheNearestFireTime) {
  scheduler = Create();
  ASSERT_EQ(scheduler->StartScheduling(), 0);
  EXPECT_EQ(tracer.Count("No next fire time - timer is not set"), 1);
  EXPECT_FALSE(timer.Pending());

  ASSERT_EQ(scheduler->AttachReceiver(Id(1), &receiver), 0);
  auto near = ExactAt(kStart + 500000);  // 50 ms ahead
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 1, Holder(near)), 0);
  ASSERT_FALSE(timer.delays.empty());
  EXPECT_EQ(timer.delays.back(), 100u);
  ASSERT_EQ(scheduler->RemoveSchedule(Id(1), 1), 0);
  auto far = ExactAt(kStart + 10 * kSecond);
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 1, Holder(far)), 0);
  EXPECT_EQ(timer.delays.back(), 10000u);
  EXPECT_EQ(receiver.Calls(1), 0);

  clock.now = kStart + 10 * kSecond;
  ASSERT_TRUE(timer.Fire());
  EXPECT_EQ(receiver.Calls(1), 1);
  // Nothing more to wait for.
  EXPECT_FALSE(timer.Pending());

  // Stop and start again with nothing changed: armed again for the same time.
  auto next = ExactAt(kStart + 20 * kSecond);
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 2, Holder(next)), 0);
  EXPECT_TRUE(timer.Pending());
  ASSERT_EQ(scheduler->StopScheduling(), 0);
  EXPECT_FALSE(timer.Pending());
  const std::size_t armed = timer.delays.size();
  ASSERT_EQ(scheduler->StartScheduling(), 0);
  ASSERT_EQ(timer.delays.size(), armed + 1);
  EXPECT_EQ(timer.delays.back(), 10000u);
}

TEST_F(SchedulerTest, ASchedulePeriodicallyDeliveredCountsItsRuns) {
  scheduler = Create();
  ASSERT_EQ(scheduler->AttachReceiver(Id(1), &receiver), 0);
  SecondsSchedule every;
  every.periodInSeconds = 60;
  every.executionCount = 2;
  every.timeType = 1;
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 7, Holder(every)), 0);
  for (int minute = 1; minute <= 4; ++minute) {
    clock.now = kStart + minute * 60 * kSecond;
    ASSERT_EQ(scheduler->PumpScheduleEvents(), 0);
  }
  EXPECT_EQ(receiver.Calls(7), 2);
  EXPECT_EQ(tracer.Count("schedule count exceeded: disabled"), 1);
  EXPECT_EQ(tracer.Count("schedule done: {{01000000-0000-0000-0000-00000000005A}}.7"), 2);
  // A schedule set disabled never fires and stays listed.
  auto off = ExactAt(kStart + 5 * 60 * kSecond, 0x4);
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 8, Holder(off)), 0);
  clock.now = kStart + 6 * 60 * kSecond;
  ASSERT_EQ(scheduler->PumpScheduleEvents(), 0);
  EXPECT_EQ(receiver.Calls(8), 0);
  oxa::types::vector_t<ScheduleDescriptor> list;
  ASSERT_EQ(scheduler->GetSchedules(Id(1), &list), 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].scheduleId, 8);
}

TEST_F(SchedulerTest, AScheduleWaitsForItsMissingReceiver) {
  scheduler = Create();
  ASSERT_EQ(scheduler->AttachReceiver(Id(2), &receiver), 0);
  ASSERT_EQ(scheduler->AttachReceiver(Id(1), &receiver), 0);
  oxa::types::vector_t<oxa::guid_t> ids;
  ASSERT_EQ(scheduler->GetReceivers(&ids), 0);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], Id(1));
  EXPECT_EQ(ids[1], Id(2));

  EXPECT_EQ(scheduler->DetachReceiver(Id(1)), 0);
  EXPECT_EQ(scheduler->DetachReceiver(Id(1)), 1);
  SecondsSchedule every;
  every.periodInSeconds = 60;
  every.timeType = 1;
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 1, Holder(every)), 0);
  clock.now = kStart + 61 * kSecond;
  ASSERT_EQ(scheduler->PumpScheduleEvents(), 0);
  EXPECT_EQ(tracer.Count("schedule has no receiver: temporary disabled"), 1);
  EXPECT_EQ(tracer.Count("schedule failed: {{01000000-0000-0000-0000-00000000005A}}.1"), 1);
  clock.now = kStart + 200 * kSecond;
  ASSERT_EQ(scheduler->PumpScheduleEvents(), 0);
  EXPECT_EQ(receiver.Calls(1), 0);

  // Attaching the receiver again re-enables the schedule with a new time.
  ASSERT_EQ(scheduler->AttachReceiver(Id(1), &receiver), 0);
  EXPECT_EQ(tracer.Count("schedule re-enabled: "), 1);
  clock.now = kStart + 240 * kSecond;
  ASSERT_EQ(scheduler->PumpScheduleEvents(), 0);
  EXPECT_EQ(receiver.Calls(1), 1);

  // A receiver's failure is traced and the run still counts.
  receiver.result = oxa::eFail;
  clock.now = kStart + 300 * kSecond;
  ASSERT_EQ(scheduler->PumpScheduleEvents(), 0);
  EXPECT_EQ(receiver.Calls(1), 2);
  EXPECT_EQ(tracer.Count("processing returns error 0x8000004b"), 1);
}

// A catch-up schedule whose computed time lies before the start of its date range: the
// firing is refused at delivery and must wait for the range instead of being retried at
// once again and again.
TEST_F(SchedulerTest, AFiringRefusedByItsConditionsWaitsForTheWindow) {
  auto at = [](int day, int hour) { return oxa::datetime::TimeFromComponents(0, 0, hour, day, 4, 124); };
  clock.now = at(6, 9);
  scheduler = Create();
  ASSERT_EQ(scheduler->AttachReceiver(Id(1), &receiver), 0);
  WeeklySchedule weekly;
  weekly.weekDays = 0x7f;
  weekly.timeOfDay = 10 * 3600;
  weekly.timeType = 1;
  weekly.flags = 0x1;
  weekly.conditions.duration = 86399;
  weekly.conditions.scheduleFrom = at(6, 9) + kEpoch;
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 1, Holder(weekly)), 0);
  clock.now = at(6, 10);
  ASSERT_EQ(scheduler->PumpScheduleEvents(), 0);
  ASSERT_EQ(receiver.Calls(1), 1);

  clock.now = at(7, 8);
  weekly.conditions.scheduleFrom = at(7, 15) + kEpoch;
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 1, Holder(weekly)), 0);
  clock.now = at(7, 14);
  ASSERT_EQ(scheduler->PumpScheduleEvents(), 0);
  EXPECT_EQ(receiver.Calls(1), 1);
  EXPECT_EQ(tracer.Count("schedule waits for its window until 7.05.2024 15:00:00.000 GMT"), 1);
  clock.now = at(7, 15);
  ASSERT_EQ(scheduler->PumpScheduleEvents(), 0);
  EXPECT_EQ(receiver.Calls(1), 2);
}

TEST_F(SchedulerTest, ChangesAreSavedAtMostOnceAMinute) {
  scheduler = Create();
  auto first = ExactAt(kStart + 86400 * kSecond);
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 1, Holder(first)), 0);
  EXPECT_EQ(access(file.c_str(), F_OK), -1);  // not written yet
  clock.now = kStart + 59 * kSecond;
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 2, Holder(first)), 0);
  EXPECT_EQ(access(file.c_str(), F_OK), -1);
  clock.now = kStart + 61 * kSecond;
  ASSERT_EQ(scheduler->SetSchedule(Id(1), 3, Holder(first)), 0);
  ASSERT_EQ(access(file.c_str(), F_OK), 0);
  const std::string saved = FileText();
  clock.now = kStart + 90 * kSecond;
  ASSERT_EQ(scheduler->RemoveSchedule(Id(1), 3), 0);
  EXPECT_EQ(FileText(), saved);
  // The final release writes whatever the time.
  scheduler.reset();
  EXPECT_NE(FileText(), saved);
}

TEST_F(SchedulerTest, ShutdownRefusesLaterCalls) {
  scheduler = Create();
  objptr_t<oxa::IShutdown> shutdown;
  ASSERT_EQ(scheduler->QueryInterface(oxa::iid_of<oxa::IShutdown>, shutdown.receive()), 0);
  objptr_t<IScheduleConditionsChecker> checker;
  ASSERT_EQ(scheduler->QueryInterface(oxa::iid_of<IScheduleConditionsChecker>, checker.receive()), 0);
  ScheduleConditions window;
  window.from = 3600;
  window.duration = 60;
  std::int64_t adjusted = 0;
  EXPECT_EQ(checker->CheckConditions(kStart + kEpoch, window, &adjusted), oxa::sFalse);
  EXPECT_EQ(adjusted, kStart + kEpoch + 86400 * kSecond - 11 * 3600 * kSecond);

  EXPECT_EQ(shutdown->Shutdown(), 0);
  EXPECT_EQ(shutdown->Shutdown(), 1);
  EXPECT_EQ(scheduler->StartScheduling(), oxa::eInvalidState);
  EXPECT_EQ(checker->CheckConditions(kStart + kEpoch, window, &adjusted), oxa::eInvalidState);
}

TEST_F(SchedulerTest, CreationNeedsPersistentStorage) {
  locator.Remove(oxa::iid_of<oxa::IPersistentStorage>);
  EXPECT_FALSE(Create(oxa::eNoInterface));
  EXPECT_EQ(tracer.Count("Cannot get IPersistentStorage interface"), 1);
  EXPECT_EQ(tracer.Count("Failed to construct object; result = "), 1);
}

}  // namespace

namespace {

TEST(SchedulerDescriptors, PublishTheSchedulerAndDiskStructures) {
  oxa::AutoObject<scheduler_test::Allocator> allocator;
  oxa::AutoObject<scheduler_test::RecordingTracer> tracer;
  oxa::AutoObject<scheduler_test::TestLocator> locator;
  locator.Put(oxa::iid_of<oxa::IAllocator>, &allocator);
  locator.Put(oxa::iid_of<oxa::ITracer>, &tracer);
  {
    objptr_t<oxa::IMetaInfoProvider> provider;
    ASSERT_EQ(Factory(kClsidSchedulerMetaInfoDescriptors, &locator)
                  ->CreateInstance(&locator, oxa::iid_of<oxa::IMetaInfoProvider>, provider.receive()),
              0);
    for (std::uint32_t serId : {0xe3e842c7u, 0xa27cc0f9u, 0x8afdef28u, 0x5aaf69c8u, 0xa8860baeu, 0x6e3fbe91u,
                                0x874a7faau, 0xd6426858u, 0x141c3d6cu, 0xd5974e38u, 0xfa494d3au, 0xa263242du,
                                0xb2a50d78u, 0xe29cd1ebu}) {
      const oxa::SerObjDescriptor* d = nullptr;
      EXPECT_EQ(provider->GetMetaInfo(serId, &d), 0) << std::hex << serId;
      EXPECT_TRUE(d && d->serId == serId);
    }
  }
  locator.Clear();
}

}  // namespace
