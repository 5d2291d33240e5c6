// Several processes on one queue file: concurrent producers and a consumer lose and
// duplicate nothing, and a consumer killed between Pop and Ack has its record delivered
// again after the next start.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "queue_fixture.h"

namespace queue_test {
namespace {

// Writes and reads whole values through a pipe.
bool WriteAll(int fd, const void* p, std::size_t n) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    const ssize_t w = ::write(fd, c, n);
    if (w <= 0) return false;
    c += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}
bool ReadAll(int fd, void* p, std::size_t n) {
  char* c = static_cast<char*>(p);
  while (n > 0) {
    const ssize_t r = ::read(fd, c, n);
    if (r <= 0) return false;
    c += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

class QueueProcessTest : public QueueTest {
 protected:
  // Runs body in a child process whose exit code is body's result; nothing of the
  // parent's SQLite state is used there (the parent holds no connection at the fork).
  template <class Body>
  pid_t Spawn(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
  }

  static int ExitCode(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }

  // A factory in a child; null on failure.
  oxa::objptr_t<persistent_queue::IQueueFactory> ChildFactory() {
    oxa::objptr_t<oxa::IObjectFactory> classFactory;
    if (persistent_queue::GetObjectFactory(&locator, persistent_queue::kClsidSqliteFactory,
                                           classFactory.receive_typed()) != oxa::sOk)
      return nullptr;
    oxa::objptr_t<persistent_queue::IQueueFactory> factory;
    if (oxa::Failed(classFactory->CreateInstance(&locator, oxa::iid_of<persistent_queue::IQueueFactory>,
                                                 factory.receive())))
      return nullptr;
    return factory;
  }
};

TEST_F(QueueProcessTest, ProducersAndConsumerInSeveralProcessesLoseAndRepeatNothing) {
  constexpr int kPerProducer = 200;
  constexpr int kProducers = 2;
  {
    // The file and the queue exist before the children start.
    auto factory = MakeFactory();
    ASSERT_TRUE(factory);
    Producer(factory.get(), "mp.", "q");
  }
  // Every child makes its factory (whose start repairs the file) before any record moves:
  // a start resets records handed out by others, which would deliver them twice.
  int ready[2], go[2], results[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(results), 0);
  auto startChild = [&](auto work) {
    return Spawn([&, work]() -> int {
      ::close(ready[0]);
      ::close(go[1]);
      ::close(results[0]);
      auto factory = ChildFactory();
      const char ok = factory ? 1 : 0;
      WriteAll(ready[1], &ok, 1);
      char start = 0;
      if (!factory || !ReadAll(go[0], &start, 1)) return 2;
      const int code = work(factory.get());
      factory.detach();  // the process ends here; SQLite's state goes with it
      return code;
    });
  };
  std::vector<pid_t> children;
  for (int p = 0; p < kProducers; ++p) {
    children.push_back(startChild([p](persistent_queue::IQueueFactory* factory) -> int {
      oxa::objptr_t<persistent_queue::IQueueProducer> producer;
      if (factory->CreateProducer(S("mp."), S("q"), 0, producer.receive_typed()) != oxa::sOk) return 3;
      for (int i = 0; i < kPerProducer; ++i)
        if (producer->Push(ToBytes(std::to_string(p) + ":" + std::to_string(i))) != oxa::sOk) return 4;
      producer.detach();
      return 0;
    }));
  }
  children.push_back(startChild([&](persistent_queue::IQueueFactory* factory) -> int {
    oxa::objptr_t<persistent_queue::IQueueAckConsumer> consumer;
    if (factory->CreateAckConsumer(S("mp."), S("q"), consumer.receive_typed()) != oxa::sOk) return 3;
    Bytes data;
    std::int64_t id = 0;
    for (int received = 0; received < kProducers * kPerProducer;) {
      const oxa::result_t r = consumer->Pop(data, id);
      if (r == oxa::sFalse) {
        ::usleep(500);
        continue;
      }
      if (r != oxa::sOk || consumer->Ack(id) != oxa::sOk) return 4;
      const std::uint32_t length = data.size();
      if (!WriteAll(results[1], &length, sizeof length) || !WriteAll(results[1], data.data(), length)) return 5;
      ++received;
    }
    consumer.detach();
    return 0;
  }));
  ::close(ready[1]);
  ::close(go[0]);
  ::close(results[1]);
  for (std::size_t i = 0; i < children.size(); ++i) {
    char ok = 0;
    ASSERT_TRUE(ReadAll(ready[0], &ok, 1));
    ASSERT_EQ(ok, 1);
  }
  const char start[3] = {1, 1, 1};
  ASSERT_TRUE(WriteAll(go[1], start, children.size()));
  ::close(go[1]);

  std::map<std::string, int> seen;
  std::map<int, int> lastOfProducer;
  bool ordered = true;
  std::uint32_t length = 0;
  while (ReadAll(results[0], &length, sizeof length)) {
    std::string record(length, '\0');
    ASSERT_TRUE(ReadAll(results[0], record.data(), length));
    ++seen[record];
    // Records of one producer arrive in the order in which it pushed them.
    const int p = std::stoi(record.substr(0, record.find(':')));
    const int i = std::stoi(record.substr(record.find(':') + 1));
    if (lastOfProducer.count(p) && lastOfProducer[p] >= i) ordered = false;
    lastOfProducer[p] = i;
  }
  ::close(results[0]);
  ::close(ready[0]);
  for (pid_t child : children) EXPECT_EQ(ExitCode(child), 0);
  EXPECT_TRUE(ordered);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kProducers * kPerProducer));
  for (const auto& [record, count] : seen) EXPECT_EQ(count, 1) << record;
  OutsideConnection outside(DbPath());
  EXPECT_EQ(outside.Int("SELECT count(*) FROM \"mp.q\""), 0);
  EXPECT_EQ(outside.StoredSize("mp.q"), 0);
}

TEST_F(QueueProcessTest, ConsumerKilledBetweenPopAndAckGetsItsRecordAgain) {
  {
    auto factory = MakeFactory();
    auto producer = Producer(factory.get(), "", "jobs");
    ASSERT_EQ(producer->Push(ToBytes("first")), oxa::sOk);
    ASSERT_EQ(producer->Push(ToBytes("second")), oxa::sOk);
  }
  int popped[2];
  ASSERT_EQ(::pipe(popped), 0);
  const pid_t pid = Spawn([&]() -> int {
    ::close(popped[0]);
    auto factory = ChildFactory();
    if (!factory) return 2;
    oxa::objptr_t<persistent_queue::IQueueAckConsumer> consumer;
    if (factory->CreateAckConsumer(S(""), S("jobs"), consumer.receive_typed()) != oxa::sOk) return 3;
    Bytes data;
    std::int64_t id = 0;
    if (consumer->Pop(data, id) != oxa::sOk) return 4;
    WriteAll(popped[1], &id, sizeof id);
    for (;;) ::pause();  // killed here, before Ack
  });
  ::close(popped[1]);
  std::int64_t id = 0;
  ASSERT_TRUE(ReadAll(popped[0], &id, sizeof id));
  ::close(popped[0]);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  EXPECT_EQ(ExitCode(pid), 100 + SIGKILL);

  auto factory = MakeFactory();
  ASSERT_TRUE(factory);
  auto consumer = Consumer(factory.get(), "", "jobs");
  Bytes data;
  std::int64_t again = 0;
  ASSERT_EQ(consumer->Pop(data, again), oxa::sOk);
  EXPECT_EQ(ToText(data), "first");
  EXPECT_EQ(again, id);
  EXPECT_EQ(consumer->Ack(again), oxa::sOk);
  ASSERT_EQ(consumer->Pop(data, again), oxa::sOk);
  EXPECT_EQ(ToText(data), "second");
}

}  // namespace
}  // namespace queue_test
