#include "oxa/rtl/trace_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "test_services.h"

namespace {

using oxa::detail::TraceStream;

class TraceStreamTest : public ::testing::Test {
 protected:
  // Builds one line the documented way and returns what the tracer received.
  std::string Line(const std::function<void(TraceStream&)>& build) {
    char* buffer = nullptr;
    EXPECT_EQ(tracer.CreateMessage(300, &buffer, 512), oxa::sOk);
    TraceStream s(&tracer, buffer, 512);
    build(s);
    s.Commit();
    auto lines = tracer.Lines();
    return lines.empty() ? "<none>" : lines.back();
  }

  oxa_test::FakeTracer tracer;
};

TEST_F(TraceStreamTest, FormatsPiecesInOrder) {
  using oxa::detail::setfill;
  using oxa::detail::setw;
  const struct {
    const char* name;
    std::function<void(TraceStream&)> build;
    std::string expected;
  } cases[] = {
      {"text", [](TraceStream& s) { s << "oxa_tim\t" << "x" << "y"; }, "oxa_tim\txy"},
      {"null text", [](TraceStream& s) { s << static_cast<const char*>(nullptr); }, "(null)"},
      {"negative decimal", [](TraceStream& s) { s << -5; }, "-5"},
      {"zero", [](TraceStream& s) { s << 0 << std::hex << 0u; }, "00"},
      {"int32 limits", [](TraceStream& s) { s << INT32_MIN << ' ' << INT32_MAX << ' ' << UINT32_MAX; },
       "-2147483648 2147483647 4294967295"},
      {"int64 limits", [](TraceStream& s) { s << INT64_MIN << ' ' << UINT64_MAX; },
       "-9223372036854775808 18446744073709551615"},
      {"hex without prefix or sign", [](TraceStream& s) { s << std::hex << 255 << ' ' << -1; }, "ff ffffffff"},
      {"hex of a negative code", [](TraceStream& s) { s << std::hex << static_cast<std::uint32_t>(0x80000041u); },
       "80000041"},
      {"hex showbase", [](TraceStream& s) { s << std::hex << std::showbase << -5; }, "0xfffffffb"},
      {"64-bit hex", [](TraceStream& s) { s << std::hex << static_cast<std::int64_t>(-1); }, "ffffffffffffffff"},
      {"octal showbase", [](TraceStream& s) { s << std::oct << std::showbase << 8 << std::noshowbase << ' ' << 8; },
       "010 10"},
      {"back to decimal", [](TraceStream& s) { s << std::hex << 10 << std::dec << ' ' << 10; }, "a 10"},
      {"width and fill", [](TraceStream& s) { s << setw(3) << setfill('0') << 7; }, "007"},
      {"left adjustment", [](TraceStream& s) { s << std::left << setw(3) << setfill('0') << 7; }, "700"},
      {"internal adjustment", [](TraceStream& s) { s << std::internal << setw(6) << setfill('0') << -42; }, "-00042"},
      {"internal with base",
       [](TraceStream& s) { s << std::internal << std::hex << std::showbase << setw(8) << setfill('0') << 0x1f; },
       "0x00001f"},
      {"width applies once", [](TraceStream& s) { s << setw(4) << 1 << 2; }, "   12"},
      {"width of text", [](TraceStream& s) { s << setw(5) << "ab" << std::left << setw(4) << "c" << "|"; },
       "   abc   |"},
      {"shorter width pads nothing", [](TraceStream& s) { s << setw(2) << 12345; }, "12345"},
      {"address", [](TraceStream& s) { s << reinterpret_cast<const void*>(std::uintptr_t{0xabc0}); }, "0xabc0"},
      {"null address", [](TraceStream& s) { s << static_cast<const void*>(nullptr); }, "0x0"},
      {"stream_insert", [](TraceStream& s) {
         s << setw(6) << setfill('.');
         oxa::detail::stream_insert(s, "<", "ab");
       },
       "...<ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.build), c.expected) << c.name;
}

TEST_F(TraceStreamTest, StartsWithTheDocumentedState) {
  char* buffer = nullptr;
  ASSERT_EQ(tracer.CreateMessage(300, &buffer, 512), oxa::sOk);
  TraceStream s(&tracer, buffer, 512);
  EXPECT_EQ(s.length(), 0u);
  EXPECT_EQ(s.flags(), 0x1002u);
  EXPECT_EQ(s.precision(), 6);
  EXPECT_EQ(s.width(), 0);
  EXPECT_EQ(s.fill(), ' ');
  s.Commit();
}

TEST_F(TraceStreamTest, GrowsThroughTheTracerAndDropsTheLineWhenItCannot) {
  const std::string chunk(300, 'a');
  const std::string line = Line([&](TraceStream& s) {
    s << chunk.c_str() << chunk.c_str() << chunk.c_str() << chunk.c_str();
    EXPECT_GE(s.capacity(), 1200u);
    EXPECT_EQ(s.capacity() % 512, 0u);
  });
  EXPECT_EQ(line, chunk + chunk + chunk + chunk);
  EXPECT_GE(tracer.resizes, 1);

  tracer.failResize = true;
  const std::size_t before = tracer.Lines().size();
  char* buffer = nullptr;
  ASSERT_EQ(tracer.CreateMessage(300, &buffer, 512), oxa::sOk);
  TraceStream s(&tracer, buffer, 512);
  s << chunk.c_str() << chunk.c_str() << "later" << 5;
  EXPECT_EQ(s.buffer(), nullptr);
  s.Commit();
  EXPECT_EQ(tracer.Lines().size(), before);
}

}  // namespace
