#include "posix_reactor.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/weak_reference.h"
#include "posix_update_signal.h"

namespace oxa::transport {
namespace {

// A socket that records its events; it unregisters when it goes, as the real ones do.
class FakeSocket : public ReactorSocket, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IReactorSocket>;

  FakeSocket(PosixReactor* reactor, int fd) : m_reactor(reactor) { SetFd(fd); }
  ~FakeSocket() {
    if (registered) m_reactor->Remove(this);
  }
  void OnEvent(std::uint32_t flags) override {
    events.push_back(flags);
    if (onEvent) onEvent(flags);
  }
  result_t Register() {
    registered = true;
    return m_reactor->Add(this);
  }
  void Unregister() {
    registered = false;
    m_reactor->Remove(this);
  }

  std::vector<std::uint32_t> events;
  std::function<void(std::uint32_t)> onEvent;
  bool registered = false;

 private:
  PosixReactor* m_reactor;
};

using FakeSocketObject = ObjectWithWeakReferences<FakeSocket, SimpleObjectFactory>;

// One end of a Unix-domain socket pair watched by the reactor; the other end is the test's.
struct Watched {
  Watched(PosixReactor* reactor, bool registerNow = true) {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
    FakeSocketObject* created = nullptr;
    EXPECT_EQ(FakeSocketObject::Create(nullptr, &created, reactor, ends[0]), sOk);
    socket = created;
    if (registerNow) {
      EXPECT_EQ(socket->Register(), sOk);
    }
  }
  ~Watched() {
    if (socket) socket->Release();
    ::close(ends[0]);
    if (ends[1] >= 0) ::close(ends[1]);
  }
  void MakeReadable() { ASSERT_EQ(::write(ends[1], "x", 1), 1); }
  void Drain() {
    char buffer[64];
    while (::read(ends[0], buffer, sizeof buffer) > 0) {
    }
  }
  void ClosePeer() {
    ::close(ends[1]);
    ends[1] = -1;
  }

  int ends[2] = {-1, -1};
  FakeSocketObject* socket = nullptr;
};

// Cycles without waiting until one delivers nothing (the update signal's wake-ups count
// as events).
void Settle(PosixReactor& reactor) {
  for (int i = 0; i < 20; ++i)
    if (reactor.RunOnce(0) == sFalse) return;
  ADD_FAILURE() << "the reactor kept delivering events";
}

class PosixReactorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline = detail::ModuleObjectCount();
    ASSERT_EQ(reactor.Init(4), sOk);
  }
  void TearDown() override {
    reactor.DetachUpdateSignal();
    reactor.CloseAll();
  }
  // Both sockets wanted for reading, the reactor settled on that, then a byte for each: the
  // next cycle finds both readable.
  void ReadableTogether(Watched& first, Watched& second) {
    ASSERT_EQ(reactor.SetReadInterest(first.socket, true), sOk);
    ASSERT_EQ(reactor.SetReadInterest(second.socket, true), sOk);
    Settle(reactor);
    first.MakeReadable();
    second.MakeReadable();
  }

  std::int32_t baseline = 0;
  PosixReactor reactor;
};

TEST_F(PosixReactorTest, DeliversWhatWasAskedForAndFailures) {
  Watched w(&reactor);
  Settle(reactor);
  EXPECT_EQ(reactor.RunOnce(0), sFalse);

  // Readable, but reading was not asked for: nothing.
  w.MakeReadable();
  Settle(reactor);
  EXPECT_TRUE(w.socket->events.empty());

  // Asked for: the readable flag, until the data is read.
  ASSERT_EQ(reactor.SetReadInterest(w.socket, true), sOk);
  reactor.RunOnce(0);
  reactor.RunOnce(0);
  reactor.RunOnce(0);
  ASSERT_FALSE(w.socket->events.empty());
  for (std::uint32_t flags : w.socket->events) EXPECT_EQ(flags, kSocketReadable);
  w.Drain();
  w.socket->events.clear();
  Settle(reactor);
  EXPECT_TRUE(w.socket->events.empty());

  // A hang-up comes whether reading was asked for or not, as the failed flag.
  ASSERT_EQ(reactor.SetReadInterest(w.socket, false), sOk);
  w.ClosePeer();
  reactor.RunOnce(0);
  reactor.RunOnce(0);
  ASSERT_FALSE(w.socket->events.empty());
  EXPECT_EQ(w.socket->events.back(), kSocketFailed);
  ASSERT_EQ(reactor.SetReadInterest(w.socket, true), sOk);
  w.socket->events.clear();
  reactor.RunOnce(0);
  reactor.RunOnce(0);
  ASSERT_FALSE(w.socket->events.empty());
  EXPECT_EQ(w.socket->events.back(), kSocketFailed | kSocketReadable);
  w.socket->Unregister();
}

TEST_F(PosixReactorTest, SocketsThatDieOrUnregisterAreSkipped) {
  Watched first(&reactor);
  Watched second(&reactor);
  ASSERT_NO_FATAL_FAILURE(ReadableTogether(first, second));
  // The first callback lets the second socket go: its entry is still in this cycle's
  // arrays, but its weak reference yields nothing.
  first.socket->onEvent = [&](std::uint32_t) {
    if (second.socket) {
      second.socket->Release();
      second.socket = nullptr;
    }
  };
  EXPECT_EQ(reactor.RunOnce(1000), sOk);
  EXPECT_FALSE(first.socket->events.empty());
  // The signal and the first socket, each with its weak reference, and the second's weak
  // reference, still held by the arrays.
  EXPECT_EQ(detail::ModuleObjectCount(), baseline + 2 * 2 + 1);
  first.Drain();
  Settle(reactor);
  // The rebuild dropped the dead socket's entry and its weak reference.
  EXPECT_EQ(detail::ModuleObjectCount(), baseline + 2 * 2);
  first.socket->Unregister();
}

TEST_F(PosixReactorTest, CloseAllReachesEveryLiveSocket) {
  Watched polled(&reactor);
  Watched removed(&reactor);
  Settle(reactor);
  // Unregistered after the last cycle, but still alive: reached.
  removed.socket->Unregister();
  // Registered after the last cycle: reached as well.
  Watched added(&reactor);
  reactor.CloseAll();
  for (Watched* w : {&polled, &removed, &added}) {
    ASSERT_FALSE(w->socket->events.empty());
    for (std::uint32_t flags : w->socket->events) EXPECT_EQ(flags, kSocketFailed);
  }
  EXPECT_EQ(removed.socket->events.size(), 1u);
  EXPECT_EQ(added.socket->events.size(), 1u);
  polled.socket->Unregister();
  added.socket->Unregister();
}

TEST_F(PosixReactorTest, ACallbackThatClosesAllEndsTheSweep) {
  Watched first(&reactor);
  Watched second(&reactor);
  ASSERT_NO_FATAL_FAILURE(ReadableTogether(first, second));
  first.socket->onEvent = [&](std::uint32_t flags) {
    if (flags == kSocketReadable) reactor.CloseAll();
  };
  EXPECT_EQ(reactor.RunOnce(1000), sOk);
  // The second socket got the failed event from the close-all, not its readable event:
  // the dispatch stopped there.
  EXPECT_EQ(second.socket->events, std::vector<std::uint32_t>{kSocketFailed});
  // Its readiness is served in the next cycle.
  first.socket->onEvent = nullptr;
  first.Drain();
  reactor.RunOnce(0);
  reactor.RunOnce(0);
  EXPECT_EQ(second.socket->events.back(), kSocketReadable);
  first.socket->Unregister();
  second.socket->Unregister();
}

TEST_F(PosixReactorTest, UpdateSignal) {
  // Not open.
  PosixUpdateSignalObject* loose = nullptr;
  ASSERT_EQ(PosixUpdateSignalObject::Create(nullptr, &loose), sOk);
  EXPECT_EQ(loose->Signal(), eInvalidState);
  EXPECT_EQ(loose->Open(nullptr), eInvalidArgument);
  static_cast<IReactorSocket*>(loose)->Release();

  // A full pipe holds a wake-up already: signalling goes on succeeding.
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(reactor.Wake(), sOk);
  // Each cycle drains at most 128 bytes, so the signal stays readable for a while.
  EXPECT_EQ(reactor.RunOnce(0), sOk);
  EXPECT_EQ(reactor.RunOnce(0), sOk);

  // Without the signal, changes no longer wake anybody, and nothing fails.
  reactor.DetachUpdateSignal();
  EXPECT_EQ(reactor.Wake(), sOk);
  EXPECT_EQ(reactor.RunOnce(0), sFalse);
  // The rebuild let go of the signal's weak reference.
  EXPECT_EQ(detail::ModuleObjectCount(), baseline);
}

}  // namespace
}  // namespace oxa::transport
