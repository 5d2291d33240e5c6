// One binary serializer and one storage serializer used from several threads at once: each
// call keeps its state on its own stack, so the round trips of different threads do not
// disturb each other. (Run under ThreadSanitizer too.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "json_test_support.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "serialization_test_support.h"
#include "storage_serializer.h"

namespace threads_test {

// Nested, vector, text and polymorphic members: a read creates objects by their id.
struct Job {
  std::int32_t id = 0;
  oxa::string16_t name;
  oxa::types::vector_t<std::int32_t> numbers;
  oxa::ThreadPoolSettings pool;
  oxa::anydescrptr_t schedule;
};

}  // namespace threads_test

OXA_SER_DECLARE(threads_test::Job, 0x1000001au);
OXA_SER_DEFINE(threads_test::Job, "Job", OXA_SER_FIELD(id), OXA_SER_FIELD(name), OXA_SER_FIELD(numbers),
               OXA_SER_FIELD(pool), OXA_SER_DESCRIBED_PTR(schedule, oxa::scheduler::ScheduleBase::kSerId));

namespace {

using threads_test::Job;

constexpr int kThreads = 4;
constexpr int kRounds = 40;

// A job whose every member depends on the thread and the round.
Job Make(int thread, int round, oxa::IAllocator* allocator) {
  Job job;
  job.id = thread * 1000 + round;
  const std::string name = "job " + std::to_string(job.id);
  const std::u16string wide(name.begin(), name.end());
  job.name.assign(wide.data(), static_cast<std::uint32_t>(wide.size()));
  for (int i = 0; i <= round % 7; ++i) job.numbers.push_back(job.id + i);
  job.pool.maximumThreads = static_cast<std::uint32_t>(thread + 1);
  oxa::scheduler::WeeklySchedule weekly;
  weekly.weekDays = static_cast<std::uint32_t>(round & 0x7f);
  weekly.timeOfDay = static_cast<std::uint32_t>(job.id);
  job.schedule.assign(oxa::anydescrptr_t(&weekly, oxa::GetSerDescriptor<oxa::scheduler::WeeklySchedule>(), nullptr),
                      allocator);
  return job;
}

bool Same(const Job& a, const Job& b) {
  if (a.id != b.id || !(a.name == b.name) || a.numbers.size() != b.numbers.size()) return false;
  for (std::uint32_t i = 0; i < a.numbers.size(); ++i)
    if (a.numbers[i] != b.numbers[i]) return false;
  if (a.pool.maximumThreads != b.pool.maximumThreads) return false;
  if (b.schedule.descriptor() != oxa::GetSerDescriptor<oxa::scheduler::WeeklySchedule>() || !b.schedule.object())
    return false;
  const auto* wa = static_cast<const oxa::scheduler::WeeklySchedule*>(a.schedule.object());
  const auto* wb = static_cast<const oxa::scheduler::WeeklySchedule*>(b.schedule.object());
  return wa->weekDays == wb->weekDays && wa->timeOfDay == wb->timeOfDay;
}

class SerializerThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.registrar.RegisterMetaInfo(oxa::GetSerDescriptor<Job>());
    ASSERT_EQ(oxa::CreateObject(&env.locator, storage), 0);
  }

  // Runs body(thread, round) for every round on every thread, all threads started together;
  // returns the number of rounds that failed.
  template <class Body>
  int RunOnThreads(Body body) {
    std::atomic<int> failures{0};
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        for (int round = 0; round < kRounds; ++round)
          if (!body(t, round)) ++failures;
      });
    }
    for (std::thread& thread : threads) thread.join();
    return failures.load();
  }

  oxa_test::SerializerEnvironment env;
  oxa::objptr_t<oxa::Object<oxa::services::StorageSerializer, oxa::SimpleObjectFactory>> storage;
};

TEST_F(SerializerThreadsTest, BinaryRoundTripsOnSeveralThreads) {
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<Job>();
  const int failures = RunOnThreads([&](int thread, int round) {
    const Job job = Make(thread, round, &env.allocator);
    oxa::result_t r = 0;
    const oxa_test::Bytes bytes = env.Write(&job, d, 0, &r);
    if (r < 0) return false;
    // Read into an empty holder: the object is created by the id in the stream.
    const oxa::types::range_t<const std::uint8_t*> input(bytes.data(), bytes.data() + bytes.size());
    oxa::anydescrptr_holder_t holder;
    std::uint32_t consumed = 0;
    if (env.serializer->DeserializeEx(&input, &holder, &consumed, 0) < 0) return false;
    return holder.descriptor() == d && consumed == bytes.size() && Same(job, *static_cast<const Job*>(holder.object()));
  });
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(env.allocator.allocations.load(), env.allocator.frees.load());
}

TEST_F(SerializerThreadsTest, StorageRoundTripsOnSeveralThreads) {
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<Job>();
  const int failures = RunOnThreads([&](int thread, int round) {
    const Job job = Make(thread, round, &env.allocator);
    oxa::string8_t text;
    {
      oxa_test::JsonRoot* root = nullptr;
      if (oxa_test::JsonRoot::Create(&env.locator, &root) < 0) return false;
      const auto owned = oxa::objptr_t<oxa_test::JsonRoot>::adopt(root);
      root->Init(nullptr, &text);
      if (storage->Serialize(root, &job, d) < 0 || root->Flush() < 0) return false;
    }
    oxa_test::JsonRoot* back = nullptr;
    if (oxa_test::JsonRoot::Create(&env.locator, &back) < 0) return false;
    const auto owned = oxa::objptr_t<oxa_test::JsonRoot>::adopt(back);
    oxa::string8_t unused;
    back->Init(nullptr, &unused);
    if (back->Load({text.data(), text.data() + text.size()}) < 0) return false;
    void* object = nullptr;
    const oxa::SerObjDescriptor* descriptor = nullptr;
    if (storage->Deserialize(back, &object, &descriptor) < 0) return false;
    const oxa::anydescrptr_t read(object, descriptor, &env.allocator);
    return descriptor == d && Same(job, *static_cast<const Job*>(object));
  });
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(env.allocator.allocations.load(), env.allocator.frees.load());
}

}  // namespace
