// The read-only memory IO: reads up to the end, seeks by the low 32 bits of the offset
// modulo 2^32, refuses to write, and frees its data and itself through the locator's
// allocator.
#include "packed_io/src/mem_io_impl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "oxa/rtl/module_counter.h"
#include "support/service_locator.h"

namespace packed_io {
namespace {

class MemIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ByteVector data(&locator.allocator);
    for (std::uint8_t i = 0; i < 10; ++i) data.push_back(static_cast<std::uint8_t>('0' + i));
    ASSERT_EQ(CreateMemIo(&locator, std::move(data), &io), oxa::sOk);
  }
  void TearDown() override {
    if (io) io->Release();
    EXPECT_EQ(locator.allocator.live.load(), 0) << "the data and the object go back to the allocator";
  }

  std::uint64_t Position() {
    std::uint64_t p = 0;
    EXPECT_EQ(io->GetPosition(&p), oxa::sOk);
    return p;
  }

  oxa::test::ServiceLocator locator;
  oxa::IIO* io = nullptr;
};

TEST_F(MemIoTest, SeeksFromEachOrigin) {
  struct Step {
    std::uint32_t origin;
    std::int64_t offset;
    oxa::result_t result;
    std::uint64_t position;  // afterwards
  };
  const Step steps[] = {
      {2, -3, oxa::sOk, 7},
      {1, 2, oxa::sOk, 9},
      {1, -9, oxa::sOk, 0},
      {0, 10, oxa::sOk, 10},
      {0, 11, oxa::eFail, 10},
      {1, 1, oxa::eFail, 10},
      {5, 123, oxa::sOk, 10},
      {0, 4, oxa::sOk, 4},
      {1, -5, oxa::eFail, 4},                      // before the start wraps far past the end
      {0, 0x100000003ll, oxa::sOk, 3},             // only the low 32 bits count
      {2, 0xFFFFFFFFll, oxa::sOk, 9},              // end - 1 modulo 2^32
      {0, -1, oxa::eFail, 9},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "origin " << s.origin << " offset " << s.offset);
    std::uint64_t out = 0xdead;
    EXPECT_EQ(io->Seek(s.origin, s.offset, &out), s.result);
    EXPECT_EQ(Position(), s.position);
    EXPECT_EQ(out, s.result == oxa::sOk ? s.position : 0xdead);
  }
  EXPECT_EQ(io->Seek(0, 2, nullptr), oxa::sOk);
  EXPECT_EQ(Position(), 2u);
}

TEST_F(MemIoTest, ReadsUpToTheEnd) {
  char buffer[16] = {};
  std::uint32_t count = 99;
  EXPECT_EQ(io->Read(buffer, 4, &count), oxa::sOk);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(std::memcmp(buffer, "0123", 4), 0);

  count = 99;
  EXPECT_EQ(io->Read(buffer, 0, &count), oxa::eFail);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Position(), 4u);

  std::vector<char> big(64, '#');
  EXPECT_EQ(io->Read(big.data(), 0xFFFFFFFFu, &count), oxa::sOk) << "only the bytes that remain are copied";
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(std::string(big.data(), 7), "456789#");

  count = 99;
  EXPECT_EQ(io->Read(buffer, 1, &count), oxa::eFail);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Position(), 10u);
}

TEST_F(MemIoTest, RefusesChangesAndAnswersOnlyIIO) {
  std::uint32_t written = 7;
  EXPECT_EQ(io->Write("x", 1, &written), oxa::eNotSupported);
  EXPECT_EQ(io->SetSize(1), oxa::eNotSupported);
  EXPECT_EQ(io->Flush(), oxa::eNotSupported);
  std::uint64_t size = 0;
  EXPECT_EQ(io->GetSize(&size), oxa::sOk);
  EXPECT_EQ(size, 10u);

  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(io->QueryInterface(0x12345678u, &other), oxa::eNoInterface);
  EXPECT_EQ(other, nullptr);
  void* same = nullptr;
  ASSERT_EQ(io->QueryInterface(oxa::iid_of<oxa::IIO>, &same), oxa::sOk);
  EXPECT_EQ(same, io);
  io->Release();
}

TEST(MemIoCreation, FailsWithoutAllocatorOrTracer) {
  const std::int32_t before = oxa::detail::ModuleObjectCount();
  struct Case {
    bool allocator;
    bool tracer;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    oxa::test::ServiceLocator locator;
    locator.serveAllocator = c.allocator;
    locator.serveTracer = c.tracer;
    ByteVector data = {1, 2, 3};
    oxa::IIO* io = reinterpret_cast<oxa::IIO*>(0x1);
    EXPECT_LT(CreateMemIo(&locator, std::move(data), &io), 0);
    EXPECT_EQ(io, reinterpret_cast<oxa::IIO*>(0x1)) << "out parameter untouched";
    EXPECT_EQ(locator.allocator.live.load(), 0);
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), before);
  }
}

}  // namespace
}  // namespace packed_io
