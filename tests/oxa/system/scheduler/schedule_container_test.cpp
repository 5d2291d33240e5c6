// The schedule container on its own: replacing a schedule, random postponement, a stored
// list with duplicates, unknown kinds and a period of 0 written by another process,
// a shift of the local time (in a child process whose time zone is Europe/Berlin), and the
// end of a schedule whose run count is used up.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "../class_id_tables.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/istorage_serializer.h"
#include "oxa/ixml_storage_factory.h"
#include "oxa/rtl/datetime.h"
#include "oxa/scheduler/ischeduler.h"
#include "oxa/serialization/core_descriptors.h"
#include "schedule_container.h"
#include "scheduler_fakes.h"

namespace {

using namespace oxa::scheduler;
using oxa::objptr_t;

constexpr std::int64_t kSecond = 10000000;
constexpr std::int64_t kDay = 86400 * kSecond;
constexpr std::int64_t kEpoch = oxa::datetime::kEpochDifference;
const std::int64_t kStart = oxa::datetime::TimeFromComponents(0, 0, 12, 7, 4, 124);  // 7 May 2024 12:00 UTC

oxa::guid_t Id(std::uint8_t first) {
  oxa::guid_t id;
  id.data[0] = first;
  return id;
}

template <class Kind>
oxa::anydescrptr_t Holder(Kind& k) {
  return oxa::anydescrptr_t(&k, oxa::GetSerDescriptor<Kind>(), nullptr);
}

class ScheduleContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.now = kStart;
    locator.Put(oxa::iid_of<oxa::IAllocator>, &allocator);
    locator.Put(oxa::iid_of<oxa::ITracer>, &tracer);
    objptr_t<oxa::IObjectFactory> factory;
    ASSERT_EQ(oxa::services::GetModuleObjectFactory(&locator, kClsidSchedulerMetaInfoDescriptors,
                                                    factory.receive_typed()),
              0);
    objptr_t<oxa::IMetaInfoProvider> descriptors;
    ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::IMetaInfoProvider>, descriptors.receive()), 0);
    locator.Put(oxa::iid_of<oxa::IMetaInfoProvider>, descriptors.get());
    ASSERT_EQ(oxa::services::GetModuleObjectFactory(&locator, oxa::kClsidStorageSerializer, factory.receive_typed()),
              0);
    ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::IStorageSerializer>, serializer.receive()), 0);
    ASSERT_EQ(oxa::services::GetModuleObjectFactory(&locator, oxa::kClsidXmlStorageFactory, factory.receive_typed()),
              0);
    objptr_t<oxa::IXmlStorageFactory> xml;
    ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::IXmlStorageFactory>, xml.receive()), 0);
    ASSERT_EQ(xml->CreateXmlStorageFromString(&document, 0, storage.receive_typed()), 0);
  }
  void TearDown() override {
    storage.reset();
    serializer.reset();
    locator.Clear();
  }

  // Appends one stored entry as another process might have written it.
  void StoreEntry(const oxa::guid_t& receiverId, std::uint32_t scheduleId, const oxa::anydescrptr_t& schedule,
                  std::int64_t lastDelivery = -1) {
    objptr_t<oxa::IStorage> schedules;
    if (storage->OpenNode("schedules", schedules.receive_typed()) < 0)
      ASSERT_EQ(storage->CreateNode("schedules", schedules.receive_typed()), 0);
    objptr_t<oxa::IStorage> node;
    ASSERT_EQ(schedules->CreateNode("descriptor", node.receive_typed()), 0);
    ScheduleEntry entry;
    std::memcpy(entry.schedule.scheduleReceiverId, receiverId.data, 16);
    entry.schedule.scheduleId = static_cast<std::int32_t>(scheduleId);
    entry.schedule.schedule.assign(schedule, &allocator);
    entry.lastDeliveryTimeForStorage = lastDelivery;
    ASSERT_EQ(serializer->Serialize(node.get(), &entry, oxa::GetSerDescriptor<ScheduleEntry>()), 0);
  }

  scheduler_test::FakeClock clock;
  oxa::datetime::ScopedClockProvider clockScope{clock};
  oxa::AutoObject<scheduler_test::Allocator> allocator;
  oxa::AutoObject<scheduler_test::RecordingTracer> tracer;
  oxa::AutoObject<scheduler_test::TestLocator> locator;
  objptr_t<oxa::IStorageSerializer> serializer;
  oxa::string16_t document;
  objptr_t<oxa::IStorage> storage;
};

TEST_F(ScheduleContainerTest, AReplacedScheduleKeepsItsStartAndLastDelivery) {
  ScheduleContainer container(&tracer, &allocator);
  SecondsSchedule first;
  first.periodInSeconds = 60;
  first.timeType = 1;
  first.flags = 0x1;
  ASSERT_EQ(container.SetSchedule(Id(1), 1, Holder(first)), 0);
  clock.now = kStart + 61 * kSecond;
  std::vector<FiredSchedule> fired;
  ASSERT_EQ(container.GetFiredSchedules(clock.now, fired), 0);
  ASSERT_EQ(fired.size(), 1u);
  ASSERT_EQ(container.ScheduleDone(fired[0].index, clock.now), 0);

  // The replacement has no start of its own: it inherits the first one's window and start
  // (its grid counts from there), and its catch-up follows the delivery that already
  // happened.
  clock.now = kStart + 100 * kSecond;
  SecondsSchedule second = first;
  second.periodInSeconds = 300;
  ASSERT_EQ(container.SetSchedule(Id(1), 1, Holder(second)), 0);
  oxa::anydescrptr_t copy;
  ASSERT_EQ(container.GetSchedule(Id(1), 1, &copy), 0);
  const auto& stored = *static_cast<SecondsSchedule*>(copy.object());
  EXPECT_EQ(stored.periodInSeconds, 300u);
  EXPECT_EQ(stored.conditions.scheduleFrom, kStart + kEpoch);
  EXPECT_EQ(stored.conditions.duration, 86399u);
  oxa::types::vector_t<ScheduleDescriptor> list;
  ASSERT_EQ(container.GetSchedules(Id(1), &list), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].nextFireTime, static_cast<std::uint64_t>(kStart + 300 * kSecond + kEpoch));
  EXPECT_EQ(container.GetSchedule(Id(2), 1, &copy), oxa::eNotFound);
  EXPECT_EQ(container.RemoveSchedule(Id(2), 1), 0);
}

// The last counted run ends a schedule: deleted with flag 0x8 (gone from the list and
// from what is saved), else disabled and kept. A failed delivery of a catch-up schedule
// does not use up its count.
TEST_F(ScheduleContainerTest, TheLastCountedRunDeletesOrDisablesTheSchedule) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    bool failed;         // the delivery failed (its receiver is attached)
    bool listed;        // still listed afterwards
    const char* trace;  // the line that tells what happened, or null for none
  };
  const Case cases[] = {
      {"done, disabled", 0x0, false, true, "schedule count exceeded: disabled"},
      {"done, deleted", 0x8, false, false, "schedule count exceeded: marked for deletion"},
      {"failed, deleted", 0x8, true, false, "schedule count exceeded: marked for deletion"},
      {"failed catch-up, kept", 0x1 | 0x8, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock.now = kStart;
    oxa::AutoObject<scheduler_test::RecordingTracer> lines;
    oxa::AutoObject<scheduler_test::CountingReceiver> receiver;
    ScheduleContainer container(&lines, &allocator);
    ReceiverContainer receivers(&lines);
    ASSERT_EQ(receivers.AttachReceiver(Id(1), &receiver), 0);
    SecondsSchedule once;
    once.periodInSeconds = 60;
    once.timeType = 1;
    once.executionCount = 1;
    once.flags = c.flags;
    ASSERT_EQ(container.SetSchedule(Id(1), 1, Holder(once)), 0);

    clock.now = kStart + 61 * kSecond;
    std::vector<FiredSchedule> fired;
    ASSERT_EQ(container.GetFiredSchedules(clock.now, fired), 0);
    ASSERT_EQ(fired.size(), 1u);
    if (c.failed)
      ASSERT_EQ(container.ScheduleFailed(fired[0].index, receivers), 0);
    else
      ASSERT_EQ(container.ScheduleDone(fired[0].index, clock.now), 0);

    oxa::types::vector_t<ScheduleDescriptor> list;
    ASSERT_EQ(container.GetSchedules(Id(1), &list), 0);
    ASSERT_EQ(list.size(), c.listed ? 1u : 0u);
    if (c.trace) EXPECT_EQ(lines.Count(c.trace), 1);
    EXPECT_EQ(lines.Count("schedule count exceeded"), c.trace ? 1 : 0);
    // Nothing fires any more when the schedule ended.
    clock.now = kStart + 10 * kDay;
    fired.clear();
    ASSERT_EQ(container.GetFiredSchedules(clock.now, fired), 0);
    EXPECT_EQ(fired.size(), c.trace ? 0u : 1u);

    // What is saved is what is listed.
    ASSERT_EQ(container.SaveToStorage(storage.get(), serializer.get()), 0);
    objptr_t<oxa::IStorage> schedules;
    ASSERT_EQ(storage->OpenNode("schedules", schedules.receive_typed()), 0);
    std::uint32_t count = 0;
    ASSERT_EQ(schedules->GetNodesCount(&count), 0);
    EXPECT_EQ(count, c.listed ? 1u : 0u);
  }
}

TEST_F(ScheduleContainerTest, DateTimesTheCalendarCannotTakeAreRefusedOrDisabled) {
  ScheduleContainer container(&tracer, &allocator);
  ExactTimeSchedule broken;
  broken.exactTime = -5;
  EXPECT_EQ(container.SetSchedule(Id(1), 1, Holder(broken)), oxa::eInvalidArgument);
  oxa::types::vector_t<ScheduleDescriptor> list;
  ASSERT_EQ(container.GetSchedules(Id(1), &list), 0);
  EXPECT_TRUE(list.empty());

  // Written by another process: the broken entry is disabled, the others load; a damaged
  // delivery time counts as none.
  SecondsSchedule minute;
  minute.periodInSeconds = 60;
  minute.timeType = 1;
  StoreEntry(Id(1), 1, Holder(broken));
  StoreEntry(Id(1), 2, Holder(minute), -7);
  ScheduleContainer loaded(&tracer, &allocator);
  ASSERT_EQ(loaded.LoadFromStorage(storage.get(), serializer.get()), 0);
  EXPECT_EQ(tracer.Count("schedule has a date-time out of range - disabled: "), 1);
  clock.now = kStart + 61 * kSecond;
  std::vector<FiredSchedule> fired;
  ASSERT_EQ(loaded.GetFiredSchedules(clock.now, fired), 0);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].scheduleId, 2u);
}

TEST_F(ScheduleContainerTest, RandomPostponementStaysWithinItsBound) {
  ScheduleContainer container(&tracer, &allocator);
  for (std::uint32_t id = 1; id <= 20; ++id) {
    ExactTimeSchedule e;
    e.timeType = 1;
    e.exactTime = kStart + kDay + kEpoch;
    e.postponeTime = 60000;
    e.flags = 0x2;
    ASSERT_EQ(container.SetSchedule(Id(1), id, Holder(e)), 0);
  }
  oxa::types::vector_t<ScheduleDescriptor> list;
  ASSERT_EQ(container.GetSchedules(Id(1), &list), 0);
  ASSERT_EQ(list.size(), 20u);
  for (const ScheduleDescriptor& d : list) {
    EXPECT_GE(d.nextFireTime, static_cast<std::uint64_t>(kStart + kDay + kEpoch));
    EXPECT_LT(d.nextFireTime, static_cast<std::uint64_t>(kStart + kDay + 60 * kSecond + kEpoch));
  }
}

TEST_F(ScheduleContainerTest, LoadingSkipsDuplicatesAndUnknownKindsAndDisablesAPeriodOfZero) {
  SecondsSchedule minute;
  minute.periodInSeconds = 60;
  minute.timeType = 1;
  SecondsSchedule zero;  // written by another process: would divide by zero
  zero.timeType = 1;
  DailySchedule zeroDays;
  zeroDays.timeType = 1;
  oxa::ThreadPoolParams other;
  StoreEntry(Id(1), 1, Holder(minute));
  StoreEntry(Id(1), 1, Holder(minute));
  StoreEntry(Id(1), 2, Holder(zero));
  StoreEntry(Id(1), 3, Holder(zeroDays));
  StoreEntry(Id(1), 4, oxa::anydescrptr_t(&other, oxa::GetSerDescriptor<oxa::ThreadPoolParams>(), nullptr));

  ScheduleContainer container(&tracer, &allocator);
  ASSERT_EQ(container.LoadFromStorage(storage.get(), serializer.get()), 0);
  EXPECT_EQ(tracer.Count("Duplicated schedule entry found: r_01000000-0000-0000-0000-000000000000.1"), 1);
  EXPECT_EQ(tracer.Count("Unknown schedule type SerId="), 1);
  EXPECT_EQ(tracer.Count("schedule has no next time - disabled"), 2);
  oxa::types::vector_t<ScheduleDescriptor> list;
  ASSERT_EQ(container.GetSchedules(Id(1), &list), 0);
  ASSERT_EQ(list.size(), 3u);

  clock.now = kStart + 10 * kDay;
  std::vector<FiredSchedule> fired;
  ASSERT_EQ(container.GetFiredSchedules(clock.now, fired), 0);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].scheduleId, 1u);

  // Saving writes exactly the entries in use, and they load back.
  ASSERT_EQ(container.ScheduleDone(fired[0].index, clock.now), 0);
  ASSERT_EQ(container.SaveToStorage(storage.get(), serializer.get()), 0);
  EXPECT_FALSE(container.IsModified());
  objptr_t<oxa::IStorage> schedules;
  ASSERT_EQ(storage->OpenNode("schedules", schedules.receive_typed()), 0);
  std::uint32_t count = 0;
  ASSERT_EQ(schedules->GetNodesCount(&count), 0);
  EXPECT_EQ(count, 3u);
  ScheduleContainer reloaded(&tracer, &allocator);
  ASSERT_EQ(reloaded.LoadFromStorage(storage.get(), serializer.get()), 0);
  oxa::types::vector_t<ScheduleDescriptor> again;
  ASSERT_EQ(reloaded.GetSchedules(Id(1), &again), 0);
  ASSERT_EQ(again.size(), 3u);
  // The delivery came back: the next firing follows it, not the reload.
  EXPECT_EQ(again[0].nextFireTime, static_cast<std::uint64_t>(clock.now + 60 * kSecond + kEpoch));

  EXPECT_EQ(reloaded.LoadFromStorage(nullptr, serializer.get()), oxa::eNotFound);
  EXPECT_EQ(reloaded.SaveToStorage(storage.get(), nullptr), oxa::eNotReady);
}

// A local and a UTC weekly schedule set in Berlin, then the process's time zone becomes
// UTC. The next change of the list notices the shift and moves only the local schedule;
// the child's exit code counts the failed checks.
int LocalShiftMovesOnlyLocalSchedules() {
  scheduler_test::FakeClock clock;
  oxa::datetime::ScopedClockProvider scope(clock);
  clock.now = oxa::datetime::TimeFromComponents(0, 0, 12, 7, 4, 124);  // 7 May 2024 12:00 UTC (CEST)
  oxa::AutoObject<scheduler_test::Allocator> allocator;
  oxa::AutoObject<scheduler_test::RecordingTracer> tracer;
  ScheduleContainer container(&tracer, &allocator);
  WeeklySchedule local;
  local.weekDays = 0x7f;
  local.timeOfDay = 10 * 3600;
  WeeklySchedule utc = local;
  utc.timeType = 1;
  int failures = 0;
  if (container.SetSchedule(Id(1), 1, Holder(local)) != 0) ++failures;
  if (container.SetSchedule(Id(1), 2, Holder(utc)) != 0) ++failures;
  auto next = [&](std::uint32_t id) {
    oxa::types::vector_t<ScheduleDescriptor> list;
    container.GetSchedules(Id(1), &list);
    for (const auto& d : list)
      if (static_cast<std::uint32_t>(d.scheduleId) == id) return static_cast<std::int64_t>(d.nextFireTime) - kEpoch;
    return std::int64_t{0};
  };
  // 8 May 10:00 CEST is 08:00 UTC.
  if (next(1) != oxa::datetime::TimeFromComponents(0, 0, 8, 8, 4, 124)) failures += 10;
  const std::int64_t utcBefore = next(2);
  setenv("TZ", "UTC", 1);
  tzset();
  ScheduleBase other;
  if (container.SetSchedule(Id(2), 1, Holder(other)) != 0) ++failures;
  if (tracer.Count("local time has shifted: 72000000000 -> 0") != 1) failures += 100;
  if (next(1) != oxa::datetime::TimeFromComponents(0, 0, 10, 8, 4, 124)) failures += 20;
  if (next(2) != utcBefore) failures += 40;
  return failures;
}

TEST(ScheduleContainerLocalTime, AShiftOfTheLocalTimeMovesOnlyLocalSchedules) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    _exit(LocalShiftMovesOnlyLocalSchedules());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
