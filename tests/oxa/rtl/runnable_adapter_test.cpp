#include "oxa/rtl/runnable_adapter.h"

#include <memory>

#include <gtest/gtest.h>

#include "oxa/rtl/module_counter.h"

namespace {

// The adapter makes its call on every run and keeps what the call binds until the last
// reference goes; it answers 0 and IRunnable only.
TEST(RunnableAdapter, RunsTheBoundCallAndHoldsItsArgumentsUntilReleased) {
  const std::int32_t before = oxa::detail::ModuleObjectCount();
  auto calls = std::make_shared<int>(0);
  std::weak_ptr<int> watch = calls;
  oxa::objptr_t<oxa::IRunnable> task = oxa::MakeRunnableAdapter([calls] { ++*calls; });
  const int* counter = calls.get();
  calls.reset();
  EXPECT_FALSE(watch.expired());

  EXPECT_EQ(task->Run(7), oxa::sOk);
  EXPECT_EQ(task->Run(0), oxa::sOk);
  EXPECT_EQ(*counter, 2);

  for (const oxa::iid_t iid : {0u, oxa::iid_of<oxa::IRunnable>}) {
    void* out = nullptr;
    ASSERT_EQ(task->QueryInterface(iid, &out), oxa::sOk);
    EXPECT_EQ(out, task.get());
    static_cast<oxa::IRunnable*>(out)->Release();
  }
  void* out = nullptr;
  EXPECT_EQ(task->QueryInterface(0x12345678u, &out), oxa::eNoInterface);

  EXPECT_EQ(oxa::detail::ModuleObjectCount(), before + 1);
  task.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), before);
}

}  // namespace
