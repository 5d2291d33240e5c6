// Outcomes of the queue operations: results, order of delivery, the byte size kept in
// QueueInfoTable and the size limit of a producer.
#include <atomic>
#include <cstdint>
#include <thread>
#include <string>
#include <vector>

#include "queue_fixture.h"

namespace queue_test {
namespace {

using persistent_queue::IQueueAckConsumer;
using persistent_queue::IQueueProducer;

class SqliteQueueTest : public QueueTest {
 protected:
  void SetUp() override {
    QueueTest::SetUp();
    factory = MakeFactory();
    ASSERT_TRUE(factory);
  }
  oxa::objptr_t<persistent_queue::IQueueFactory> factory;
};

TEST_F(SqliteQueueTest, PushAndLimitOutcomes) {
  struct Case {
    const char* name;
    std::uint32_t limit;
    std::int64_t storedBefore;  // bytes already in the queue (one record of this size)
    std::size_t length;
    oxa::result_t expected;
  };
  const Case cases[] = {
      {"empty record", 0, 0, 0, oxa::sFalse},
      {"empty record under a limit", 10, 0, 0, oxa::sFalse},
      {"no limit", 0, 60, 1000, oxa::sOk},
      {"fills the limit exactly", 100, 60, 40, oxa::sOk},
      {"one byte over the limit", 100, 60, 41, oxa::eOutOfSpace},
      {"alone over the limit", 100, 0, 101, oxa::eOutOfSpace},
      {"exactly the limit into an empty queue", 100, 0, 100, oxa::sOk},
  };
  OutsideConnection outside(DbPath());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "q" + std::to_string(n++);
    auto filler = Producer(factory.get(), "p.", name.c_str());
    if (c.storedBefore > 0) {
      ASSERT_EQ(filler->Push(Bytes(static_cast<std::uint32_t>(c.storedBefore), 'x')), oxa::sOk);
    }
    auto producer = Producer(factory.get(), "p.", name.c_str(), c.limit);
    EXPECT_EQ(producer->Push(Bytes(static_cast<std::uint32_t>(c.length), 'y')), c.expected);
    const bool stored = c.expected == oxa::sOk;
    EXPECT_EQ(outside.StoredSize("p." + name), c.storedBefore + (stored ? static_cast<std::int64_t>(c.length) : 0));
    EXPECT_EQ(outside.Int("SELECT count(*) FROM \"p." + name + "\""), (c.storedBefore > 0 ? 1 : 0) + (stored ? 1 : 0));
  }
}

// A stored size near the 32-bit range must not wrap around the limit.
TEST_F(SqliteQueueTest, LimitCheckDoesNotWrapAt32Bits) {
  auto producer = Producer(factory.get(), "", "big", 100);
  OutsideConnection outside(DbPath());
  ASSERT_EQ(outside.Exec("UPDATE QueueInfoTable SET size = 4294967280 WHERE queueName = 'big'"), SQLITE_OK);
  EXPECT_EQ(producer->Push(Bytes(32, 'z')), oxa::eOutOfSpace);
  EXPECT_EQ(outside.StoredSize("big"), 4294967280);
  EXPECT_EQ(outside.Int("SELECT count(*) FROM big"), 0);
}

TEST_F(SqliteQueueTest, DeliveryOrderAckAndRevert) {
  auto producer = Producer(factory.get(), "", "q");
  auto consumer = Consumer(factory.get(), "", "q");
  OutsideConnection outside(DbPath());
  ASSERT_EQ(producer->Push(ToBytes("A")), oxa::sOk);
  ASSERT_EQ(producer->Push(ToBytes("BB")), oxa::sOk);
  EXPECT_EQ(outside.StoredSize("q"), 3);

  Bytes data = ToBytes("previous contents");
  std::int64_t idA = 0, idB = 0, id = 0;
  ASSERT_EQ(consumer->Pop(data, idA), oxa::sOk);
  EXPECT_EQ(ToText(data), "A");  // replaced, not appended
  ASSERT_EQ(consumer->Revert(idA), oxa::sOk);
  ASSERT_EQ(consumer->Pop(data, id), oxa::sOk);
  EXPECT_EQ(ToText(data), "A");
  EXPECT_EQ(id, idA);
  ASSERT_EQ(consumer->Pop(data, idB), oxa::sOk);
  EXPECT_EQ(ToText(data), "BB");

  // Everything handed out: nothing waits, outputs untouched.
  data = ToBytes("keep");
  id = 12345;
  EXPECT_EQ(consumer->Pop(data, id), oxa::sFalse);
  EXPECT_EQ(ToText(data), "keep");
  EXPECT_EQ(id, 12345);

  EXPECT_EQ(consumer->Ack(idA), oxa::sOk);
  EXPECT_EQ(outside.StoredSize("q"), 2);
  EXPECT_EQ(consumer->Ack(idB), oxa::sOk);
  EXPECT_EQ(outside.StoredSize("q"), 0);
  EXPECT_EQ(outside.Int("SELECT count(*) FROM q"), 0);
}

TEST_F(SqliteQueueTest, ResultCodesOfUnknownIdsAndMissingRows) {
  auto producer = Producer(factory.get(), "", "q");
  auto consumer = Consumer(factory.get(), "", "q");
  ASSERT_EQ(producer->Push(ToBytes("one")), oxa::sOk);
  ASSERT_EQ(producer->Push(ToBytes("two")), oxa::sOk);
  OutsideConnection outside(DbPath());
  const std::int64_t second = outside.Int("SELECT max(rowid) FROM q");

  struct Case {
    const char* name;
    oxa::result_t (*call)(IQueueAckConsumer*, std::int64_t);
    std::int64_t id;
    oxa::result_t expected;
  };
  const Case cases[] = {
      {"revert of an unknown id", [](IQueueAckConsumer* c, std::int64_t i) { return c->Revert(i); }, 999, oxa::sOk},
      {"ack of an unknown id", [](IQueueAckConsumer* c, std::int64_t i) { return c->Ack(i); }, 999, oxa::eFail},
      {"ack of a record never popped", [](IQueueAckConsumer* c, std::int64_t i) { return c->Ack(i); }, second,
       oxa::sOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(consumer.get(), c.id), c.expected);
  }
  EXPECT_EQ(outside.StoredSize("q"), 3);
  EXPECT_TRUE(locator.tracer.Count("Ack() SqliteException") > 0);

  // A consumer's producer view on a queue without a QueueInfoTable row fails and stores nothing.
  auto orphan = Consumer(factory.get(), "", "norow");
  oxa::objptr_t<IQueueProducer> view;
  ASSERT_EQ(orphan->QueryInterface(oxa::iid_of<IQueueProducer>, view.receive()), oxa::sOk);
  EXPECT_EQ(view->Push(ToBytes("x")), oxa::eFail);
  EXPECT_EQ(outside.Int("SELECT count(*) FROM norow"), 0);
}

// A row that Push never writes (empty data) blocks Pop with a failure, not a crash.
TEST_F(SqliteQueueTest, EmptyOrNullStoredRecordFailsPop) {
  auto consumer = Consumer(factory.get(), "", "bad");
  OutsideConnection outside(DbPath());
  ASSERT_EQ(outside.Exec("INSERT INTO bad (isRead, data) VALUES (0, NULL)"), SQLITE_OK);
  Bytes data;
  std::int64_t id = 0;
  EXPECT_EQ(consumer->Pop(data, id), oxa::eFail);
  EXPECT_EQ(outside.Int("SELECT isRead FROM bad"), 0);  // rolled back: still waiting
}

TEST_F(SqliteQueueTest, ObjectsAnswerTheirInterfacesOnly) {
  auto producer = Producer(factory.get(), "", "q");
  oxa::objptr_t<IQueueAckConsumer> consumer;
  EXPECT_EQ(producer->QueryInterface(oxa::iid_of<IQueueAckConsumer>, consumer.receive()), oxa::sOk);
  oxa::objptr_t<oxa::IObject> other;
  EXPECT_EQ(producer->QueryInterface(0x12345678u, other.receive()), oxa::eNoInterface);
  EXPECT_FALSE(other);
}

// Queues of different tables worked from several threads at once meet at the shared
// cache's table locks; every record arrives once and in order.
TEST_F(SqliteQueueTest, ThreadsOnSeveralQueues) {
  constexpr int kRecords = 150;
  const char* names[] = {"a", "b"};
  std::vector<std::thread> threads;
  std::vector<std::vector<std::string>> received(2);
  std::atomic<bool> failed{false};
  for (int q = 0; q < 2; ++q) {
    auto producer = Producer(factory.get(), "t.", names[q]);
    auto consumer = Consumer(factory.get(), "t.", names[q]);
    threads.emplace_back([producer, q, &failed] {
      for (int i = 0; i < kRecords; ++i)
        if (producer->Push(ToBytes(std::to_string(q) + ":" + std::to_string(i))) != oxa::sOk) failed = true;
    });
    threads.emplace_back([consumer, q, &received, &failed] {
      Bytes data;
      std::int64_t id = 0;
      while (!failed && static_cast<int>(received[q].size()) < kRecords) {
        const oxa::result_t r = consumer->Pop(data, id);
        if (r == oxa::sFalse) {
          std::this_thread::yield();
          continue;
        }
        if (r != oxa::sOk || consumer->Ack(id) != oxa::sOk) failed = true;
        received[q].push_back(ToText(data));
      }
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_FALSE(failed);
  for (int q = 0; q < 2; ++q) {
    ASSERT_EQ(received[q].size(), static_cast<std::size_t>(kRecords));
    for (int i = 0; i < kRecords; ++i) EXPECT_EQ(received[q][i], std::to_string(q) + ":" + std::to_string(i));
  }
  OutsideConnection outside(DbPath());
  EXPECT_EQ(outside.StoredSize("t.a"), 0);
  EXPECT_EQ(outside.StoredSize("t.b"), 0);
}

}  // namespace
}  // namespace queue_test
