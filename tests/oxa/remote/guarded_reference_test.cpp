#include "oxa/remoting/guarded_reference.h"

#include <gtest/gtest.h>

#include "oxa/irunnable.h"
#include "support/counted.h"

namespace {

using oxa::remoting::GuardedReference;

class Task : public oxa::test::Counted<oxa::IRunnable> {
 public:
  oxa::result_t Run(std::int32_t) override { return oxa::sOk; }
};

TEST(GuardedReferenceTest, InstallUseAndRemoveKeepTheReferencesBalanced) {
  Task task;
  Task other;
  {
    GuardedReference<oxa::IRunnable> member;
    EXPECT_FALSE(member.Use());
    EXPECT_FALSE(member.Remove());
    EXPECT_EQ(member.Install(nullptr), oxa::eInvalidArgument);

    EXPECT_EQ(member.Install(&task), oxa::sOk);
    EXPECT_EQ(task.refs.load(), 1);
    EXPECT_TRUE(member.Holds());
    {
      auto used = member.Use();
      ASSERT_TRUE(used);
      EXPECT_EQ(used.get(), &task);
      EXPECT_EQ(task.refs.load(), 2);
    }
    EXPECT_EQ(task.refs.load(), 1);

    // A member installed before refuses a second install and keeps its object.
    EXPECT_EQ(member.Install(&other), oxa::eInvalidState);
    EXPECT_EQ(other.refs.load(), 0);

    // Remove hands the object out with a reference of the caller's and gives the
    // member's back.
    {
      auto removed = member.Remove();
      ASSERT_TRUE(removed);
      EXPECT_EQ(removed.get(), &task);
      EXPECT_EQ(task.refs.load(), 1);
    }
    EXPECT_EQ(task.refs.load(), 0);
    EXPECT_FALSE(member.Holds());
    EXPECT_FALSE(member.Use());
    EXPECT_FALSE(member.Remove());

    // Emptied, the member can be installed again; destruction gives that reference back.
    EXPECT_EQ(member.Install(&other), oxa::sOk);
    EXPECT_EQ(other.refs.load(), 1);
  }
  EXPECT_EQ(task.refs.load(), 0);
  EXPECT_EQ(other.refs.load(), 0);
}

}  // namespace
