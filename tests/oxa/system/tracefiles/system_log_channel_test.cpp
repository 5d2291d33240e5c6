#include <gtest/gtest.h>

#include <syslog.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "class_id_tables.h"
#include "oxa/iobject_factory.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/isystem_log_channel_configurator.h"
#include "trace_file_fixtures.h"
#include "tracer/system_log_sink.h"

namespace oxa {
namespace {

using tracer::IChannel;
using tracer::ISystemLogChannelConfigurator;

// Records what would have gone to the system log.
class RecordingSink : public tracer::SystemLogSink {
 public:
  struct Call {
    std::string what;  // "open", "log" or "close"
    std::string text;  // identity or line
    int value = 0;     // facility or priority
    int option = 0;

    bool operator==(const Call&) const = default;
  };

  void Open(const char* identity, int option, int facility) noexcept override {
    Add({"open", identity, facility, option});
  }
  void Log(int priority, const char* text) noexcept override { Add({"log", text, priority, 0}); }
  void Close() noexcept override { Add({"close", "", 0, 0}); }

  std::vector<Call> Take() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return std::exchange(m_calls, {});
  }

 private:
  void Add(Call call) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_calls.push_back(std::move(call));
  }
  std::mutex m_mutex;
  std::vector<Call> m_calls;
};

using Call = RecordingSink::Call;

class SystemLogChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = tracer::SetSystemLogSink(&sink);
    objptr_t<IObjectFactory> classFactory;
    ASSERT_EQ(services::GetModuleObjectFactory(&locator, tracer::kClsidSystemLogChannel,
                                               classFactory.receive_typed()),
              sOk);
    ASSERT_EQ(classFactory->CreateInstance(&locator, iid_of<IChannel>, channel.receive()), sOk);
    ASSERT_EQ(channel->QueryInterface(iid_of<ISystemLogChannelConfigurator>, configurator.receive()), sOk);
  }
  void TearDown() override {
    configurator = nullptr;
    channel = nullptr;
    tracer::SetSystemLogSink(previous);
  }

  result_t Write(const std::string& prefix, const std::string& text, std::uint32_t level) {
    const tracer::TraceRecord record = test::Record(prefix, text, level);
    return channel->Write(&record);
  }

  RecordingSink sink;
  tracer::SystemLogSink* previous = nullptr;
  test::FakeLocator locator;
  objptr_t<IChannel> channel;
  objptr_t<ISystemLogChannelConfigurator> configurator;
};

TEST(SystemLogPriority, ByRoundedLevel) {
  const struct {
    std::uint32_t level;
    int priority;
  } cases[] = {
      {0, LOG_EMERG},     {50, LOG_EMERG},    {99, LOG_EMERG},    {100, LOG_ALERT},  {199, LOG_ALERT},
      {200, LOG_CRIT},    {300, LOG_ERR},     {350, LOG_ERR},     {400, LOG_WARNING}, {500, LOG_WARNING},
      {550, LOG_WARNING}, {600, LOG_NOTICE},  {699, LOG_NOTICE},  {700, LOG_INFO},   {800, LOG_DEBUG},
      {900, LOG_DEBUG},   {1000, LOG_DEBUG},  {1100, LOG_DEBUG},  {0xFFFFFFFFu, LOG_DEBUG},
  };
  for (const auto& c : cases) EXPECT_EQ(tracer::SystemLogPriority(c.level), c.priority) << c.level;
}

// The log is opened under "QRX" with the process id and LOG_LOCAL6; every line goes out
// as prefix and text at its level's priority.
TEST_F(SystemLogChannelTest, LinesGoOutAtTheirPriority) {
  EXPECT_EQ(sink.Take(), (std::vector<Call>{{"open", "QRX", LOG_LOCAL6, LOG_PID}}));
  EXPECT_EQ(Write("pre\t", "text", 350), sOk);
  EXPECT_EQ(Write("", "only text", 550), sOk);
  EXPECT_EQ(Write("", "", 900), sOk);
  EXPECT_EQ(Write("x", "", 50), sOk);
  EXPECT_EQ(sink.Take(), (std::vector<Call>{{"log", "pre\ttext", LOG_ERR, 0},
                                            {"log", "only text", LOG_WARNING, 0},
                                            {"log", "", LOG_DEBUG, 0},
                                            {"log", "x", LOG_EMERG, 0}}));
  EXPECT_EQ(channel->Write(nullptr), eInvalidArgument);
}

TEST_F(SystemLogChannelTest, IdentityAndFacility) {
  sink.Take();
  // The current values change nothing.
  EXPECT_EQ(configurator->SetIdentity("QRX"), sOk);
  EXPECT_EQ(configurator->SetFacility(LOG_LOCAL6), sOk);
  EXPECT_TRUE(sink.Take().empty());

  EXPECT_EQ(configurator->SetIdentity("QRX-agent"), sOk);
  Write("", "after rename", 700);
  EXPECT_EQ(configurator->SetFacility(LOG_USER), sOk);
  EXPECT_EQ(sink.Take(), (std::vector<Call>{{"close", "", 0, 0},
                                            {"open", "QRX-agent", LOG_LOCAL6, LOG_PID},
                                            {"log", "after rename", LOG_INFO, 0},
                                            {"close", "", 0, 0},
                                            {"open", "QRX-agent", LOG_USER, LOG_PID}}));
  string8_t identity;
  std::int32_t facility = 0;
  ASSERT_EQ(configurator->GetIdentity(&identity), sOk);
  ASSERT_EQ(configurator->GetFacility(&facility), sOk);
  EXPECT_EQ(std::string(identity.c_str()), "QRX-agent");
  EXPECT_EQ(facility, LOG_USER);

  EXPECT_EQ(configurator->SetIdentity(nullptr), eInvalidArgument);
  EXPECT_TRUE(sink.Take().empty());
  configurator = nullptr;
  channel = nullptr;
  EXPECT_EQ(sink.Take(), (std::vector<Call>{{"close", "", 0, 0}}));
}

// Writers share the read side while the identity changes under the write side: no line
// is sent while the log is closed.
TEST_F(SystemLogChannelTest, WritesAndRenamesFromSeveralThreads) {
  sink.Take();
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([this] {
      for (int i = 0; i < 200; ++i) Write("", "line", 700);
    });
  threads.emplace_back([this] {
    for (int i = 0; i < 50; ++i) configurator->SetIdentity(i % 2 ? "A" : "B");
  });
  for (auto& thread : threads) thread.join();
  bool open = true;
  int lines = 0;
  for (const auto& call : sink.Take()) {
    if (call.what == "close") open = false;
    if (call.what == "open") open = true;
    if (call.what == "log") {
      EXPECT_TRUE(open);
      ++lines;
    }
  }
  EXPECT_EQ(lines, 600);
}

}  // namespace
}  // namespace oxa
