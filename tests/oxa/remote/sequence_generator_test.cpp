#include "oxa/remoting/sequence_generator.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object.h"

namespace {

using oxa::remoting::SequenceGenerator;
using GeneratorObject = oxa::Object<SequenceGenerator, oxa::SimpleObjectFactory>;

class SequenceGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline = oxa::detail::ModuleObjectCount();
    ASSERT_EQ(GeneratorObject::Create(nullptr, &generator), oxa::sOk);
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline + 1);
  }
  void TearDown() override {
    EXPECT_EQ(generator->Release(), 0u);
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline);
  }

  std::uint64_t Next() {
    std::uint64_t n = 0;
    EXPECT_EQ(generator->Next(&n), oxa::sOk);
    return n;
  }

  std::int32_t baseline = 0;
  GeneratorObject* generator = nullptr;
};

TEST_F(SequenceGeneratorTest, NumbersFollowTheCounterAcrossTheWordBoundary) {
  struct Case {
    std::uint32_t low, high;
    std::uint64_t first, second;
  };
  const Case cases[] = {{0, 0, 1, 2},                        // a stub registry of its own
                        {2, 0, 3, 4},                        // a connection
                        {0xFFFFFFFFu, 0, 0x100000000ull, 0x100000001ull},
                        {5, 7, 0x700000006ull, 0x700000007ull},
                        {0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFFFFFFFFFFFFFFull, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(generator->SetCounter(c.low, c.high), oxa::sOk);
    EXPECT_EQ(Next(), c.first);
    EXPECT_EQ(Next(), c.second);
  }
}

TEST_F(SequenceGeneratorTest, ANullOutIsRefusedAndLeavesTheCounter) {
  EXPECT_EQ(generator->Next(nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(Next(), 1u);
}

TEST_F(SequenceGeneratorTest, AnswersItsOwnIdAndZeroOnly) {
  oxa::objptr_t<oxa::remoting::ISequenceGenerator> face;
  EXPECT_EQ(generator->QueryInterface(0x18d508ceu, face.receive()), oxa::sOk);
  EXPECT_EQ(face.get(), static_cast<oxa::remoting::ISequenceGenerator*>(generator));
  EXPECT_EQ(generator->QueryInterface(0, face.receive()), oxa::sOk);
  void* other = generator;
  EXPECT_EQ(generator->QueryInterface(0x12345678u, &other), oxa::eNoInterface);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
