// The queue manager: purging a queue (records and size together) and listing the queues
// under a prefix compared byte for byte.
#include <cstdint>
#include <string>
#include <vector>

#include "queue_fixture.h"

namespace queue_test {
namespace {

using persistent_queue::IQueueManager;

class QueueManagerTest : public QueueTest {
 protected:
  void SetUp() override {
    QueueTest::SetUp();
    factory = MakeFactory();
    ASSERT_TRUE(factory);
  }

  oxa::objptr_t<IQueueManager> Manager(const char* prefix) {
    oxa::objptr_t<IQueueManager> manager;
    EXPECT_EQ(factory->CreateManager(S(prefix), manager.receive_typed()), oxa::sOk);
    return manager;
  }

  static std::vector<std::string> Names(const oxa::types::vector_t<oxa::string8_t>& names) {
    std::vector<std::string> out;
    for (const auto& n : names) out.emplace_back(n.data(), n.size());
    return out;
  }

  oxa::objptr_t<persistent_queue::IQueueFactory> factory;
};

TEST_F(QueueManagerTest, EnumerateComparesThePrefixExactly) {
  // Queues of several clients; "%" and "_" are ordinary characters of a prefix.
  for (const char* table :
       {"app_1.x", "app_1.y", "appX1.z", "APP_1.w", "app%1.v", "app_1", "other", "\xc3\xa9t\xc3\xa9.x"}) {
    Producer(factory.get(), "", table);
  }
  struct Case {
    const char* prefix;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"app_1.", {"x", "y"}},
      {"app_1", {"", ".x", ".y"}},
      {"app%", {"1.v"}},
      {"APP_", {"1.w"}},
      {"nothing", {}},
      {"\xc3\xa9t\xc3\xa9.", {"x"}},  // the prefix's length counts bytes
      {"",
       {"APP_1.w", "QueueInfoTable", "app%1.v", "appX1.z", "app_1", "app_1.x", "app_1.y", "other",
        "\xc3\xa9t\xc3\xa9.x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    auto manager = Manager(c.prefix);
    oxa::types::vector_t<oxa::string8_t> names;
    names.push_back(S("old entry"));
    ASSERT_EQ(manager->EnumerateQueues(names), oxa::sOk);
    EXPECT_EQ(Names(names), c.expected);
  }
}

TEST_F(QueueManagerTest, PurgeDeletesRecordsAndSizeTogether) {
  auto producer = Producer(factory.get(), "c.", "q", 10);
  auto consumer = Consumer(factory.get(), "c.", "q");
  ASSERT_EQ(producer->Push(ToBytes("12345")), oxa::sOk);
  ASSERT_EQ(producer->Push(ToBytes("678")), oxa::sOk);
  Bytes data;
  std::int64_t id = 0;
  ASSERT_EQ(consumer->Pop(data, id), oxa::sOk);  // a handed-out record goes too
  auto manager = Manager("c.");
  EXPECT_EQ(manager->PurgeQueue(S("q")), oxa::sOk);
  OutsideConnection outside(DbPath());
  EXPECT_EQ(outside.Int("SELECT count(*) FROM \"c.q\""), 0);
  EXPECT_EQ(outside.StoredSize("c.q"), 0);
  // The size is free again at once for a producer with a limit.
  EXPECT_EQ(producer->Push(ToBytes("0123456789")), oxa::sOk);
  // A queue that was never made: nothing to do.
  EXPECT_EQ(manager->PurgeQueue(S("never")), oxa::sOk);
  // Another client's queue is out of reach of this prefix.
  Producer(factory.get(), "d.", "q");
  EXPECT_EQ(manager->PurgeQueue(S("../d.q")), oxa::sOk);
}

// A purge that the database refuses is reported and deletes nothing.
TEST_F(QueueManagerTest, PurgeFailureIsReportedAndChangesNothing) {
  // Connections take the busy timeout when they open.
  ShortWaits waits(100);
  factory = MakeFactory();
  auto producer = Producer(factory.get(), "", "q");
  ASSERT_EQ(producer->Push(ToBytes("abc")), oxa::sOk);
  auto manager = Manager("");
  {
    OutsideConnection holder(DbPath());
    ASSERT_EQ(holder.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    ASSERT_EQ(holder.Exec("INSERT INTO QueueInfoTable VALUES ('held', 0)"), SQLITE_OK);
    EXPECT_EQ(manager->PurgeQueue(S("q")), oxa::eFail);
    // Queue operations fail the same bounded way while the lock is held.
    EXPECT_EQ(producer->Push(ToBytes("x")), oxa::eFail);
    holder.Exec("ROLLBACK");
  }
  OutsideConnection outside(DbPath());
  EXPECT_EQ(outside.Int("SELECT count(*) FROM q"), 1);
  EXPECT_EQ(outside.StoredSize("q"), 3);
  EXPECT_EQ(manager->PurgeQueue(S("q")), oxa::sOk);
  EXPECT_EQ(outside.Int("SELECT count(*) FROM q"), 0);
}

// The manager keeps the main connection alive after the factory is gone.
TEST_F(QueueManagerTest, ManagerOutlivesFactory) {
  Producer(factory.get(), "k.", "a");
  auto manager = Manager("k.");
  factory = nullptr;
  oxa::types::vector_t<oxa::string8_t> names;
  ASSERT_EQ(manager->EnumerateQueues(names), oxa::sOk);
  EXPECT_EQ(Names(names), std::vector<std::string>{"a"});
  manager = nullptr;
  EXPECT_EQ(locator.allocator.live.load(), 0);
}

}  // namespace
}  // namespace queue_test
