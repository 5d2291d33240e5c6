#include "call_flow_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

namespace oxa::remoting {
namespace {

const int kTransportA = 1;
const int kTransportB = 2;

class CallFlowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { manager = AcquireCallFlowManager(); }
  void TearDown() override { ReleaseCallFlowManager(); }

  // The call number FindCall gives for transport, or 0 when it finds none.
  std::uint64_t Find(const void* transport) {
    std::uint64_t n = 0;
    return manager->FindCall(transport, &n) ? n : 0;
  }

  CallFlowManager* manager = nullptr;
};

TEST_F(CallFlowManagerTest, TheInnermostCallOfTheTransportIsFoundAndLeavingRestoresTheOuter) {
  EXPECT_EQ(Find(&kTransportA), 0u);
  {
    CallFlowScope outer(manager, 7, &kTransportA);
    EXPECT_EQ(Find(&kTransportA), 7u);
    EXPECT_EQ(Find(&kTransportB), 0u);
    {
      CallFlowScope b(manager, 8, &kTransportB);
      EXPECT_EQ(Find(&kTransportA), 7u);
      EXPECT_EQ(Find(&kTransportB), 8u);
      {
        CallFlowScope nested(manager, 9, &kTransportA);
        EXPECT_EQ(Find(&kTransportA), 9u);
        EXPECT_EQ(Find(&kTransportB), 8u);
      }
      EXPECT_EQ(Find(&kTransportA), 7u);
    }
    EXPECT_EQ(Find(&kTransportB), 0u);
  }
  EXPECT_EQ(Find(&kTransportA), 0u);
  // Nothing found: out stays untouched.
  std::uint64_t out = 55;
  EXPECT_FALSE(manager->FindCall(&kTransportA, &out));
  EXPECT_EQ(out, 55u);
}

TEST_F(CallFlowManagerTest, AScopeLeftByAnExceptionLeavesItsCall) {
  try {
    CallFlowScope scope(manager, 3, &kTransportA);
    throw std::runtime_error("receiver threw");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Find(&kTransportA), 0u);
  // A scope without a manager (a transport without call flow) records nothing.
  CallFlowScope none(nullptr, 4, &kTransportA);
  EXPECT_EQ(Find(&kTransportA), 0u);
}

TEST(CallFlowManagerLifetimeTest, AcquiresShareOneManagerUntilTheLastReleaseAndThenStartAfresh) {
  CallFlowManager* first = AcquireCallFlowManager();
  CallFlowManager* second = AcquireCallFlowManager();
  EXPECT_EQ(first, second);
  CallFlowEntry entry{11, &kTransportA, nullptr};
  first->EnterCall(&entry);
  ReleaseCallFlowManager();
  // One holder left: the manager and the thread's entry are still there.
  std::uint64_t n = 0;
  EXPECT_TRUE(second->FindCall(&kTransportA, &n));
  EXPECT_EQ(n, 11u);
  ReleaseCallFlowManager();

  // A fresh manager has a fresh key: the old entry is not seen through it.
  CallFlowManager* fresh = AcquireCallFlowManager();
  EXPECT_FALSE(fresh->FindCall(&kTransportA, &n));
  ReleaseCallFlowManager();
  // A release without a holder changes nothing.
  ReleaseCallFlowManager();
}

}  // namespace
}  // namespace oxa::remoting
