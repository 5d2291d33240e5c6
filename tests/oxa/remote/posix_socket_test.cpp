#include "posix_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace oxa::transport {
namespace {

bool WaitFor(int fd, short events, int ms = 5000) {
  pollfd entry{fd, events, 0};
  return ::poll(&entry, 1, ms) == 1;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// A listening socket of one family and the address a client connects to.
struct Listening {
  PosixSocket socket;
  SocketAddress connectTo;
};

enum class Family { kUnix, kIpv4, kIpv6 };

std::string Name(Family f) {
  switch (f) {
    case Family::kUnix: return "unix";
    case Family::kIpv4: return "ipv4";
    default: return "ipv6";
  }
}

void Listen(Family family, const test::TempFolder& folder, Listening* out) {
  SocketAddress address;
  std::string text;
  if (family == Family::kUnix) {
    text = folder.File("s.sock");
    ASSERT_EQ(address.FromUnixPath(text.data(), text.data() + text.size()), sOk);
  } else {
    text = family == Family::kIpv4 ? "127.0.0.1" : "::1";
    ASSERT_EQ(address.FromIp(text.data(), text.data() + text.size(), 0), sOk);
  }
  ASSERT_EQ(out->socket.Listen(address, 4), sOk);
  if (family == Family::kUnix) {
    out->connectTo = address;
    return;
  }
  // The port the system chose.
  SocketAddress bound;
  ASSERT_EQ(out->socket.GetLocalAddress(&bound), sOk);
  char ip[SocketAddress::kIpTextBufferSize];
  std::uint16_t port = 0;
  ASSERT_EQ(bound.ToIpText(ip, &port), sOk);
  EXPECT_EQ(ip, text);
  ASSERT_NE(port, 0);
  ASSERT_EQ(out->connectTo.FromIp(text.data(), text.data() + text.size(), port), sOk);
}

// Connects client to the listener and accepts into server.
void Pair(Listening& listening, PosixSocket& client, PosixSocket& server, SocketAddress* peer) {
  ASSERT_EQ(client.Connect(listening.connectTo), sOk);
  ASSERT_TRUE(WaitFor(client.Fd(), POLLOUT));
  ASSERT_TRUE(WaitFor(listening.socket.Fd(), POLLIN));
  ASSERT_EQ(server.Accept(listening.socket, peer), sOk);
  ASSERT_TRUE(server.IsOpen());
}

std::string ReadSome(PosixSocket& socket) {
  if (!WaitFor(socket.Fd(), POLLIN)) return "<timeout>";
  char buffer[256];
  std::size_t n = 0;
  if (socket.Read(buffer, sizeof buffer, &n) != sOk) return "<error>";
  return std::string(buffer, n);
}

TEST(PosixSocket, StreamsOfEachFamily) {
  for (Family family : {Family::kUnix, Family::kIpv4, Family::kIpv6}) {
    SCOPED_TRACE(Name(family));
    test::TempFolder folder;
    Listening listening;
    Listen(family, folder, &listening);
    PosixSocket client;
    PosixSocket server;
    SocketAddress peer;
    Pair(listening, client, server, &peer);
    EXPECT_EQ(peer.Family(), family == Family::kUnix ? AF_UNIX : family == Family::kIpv4 ? AF_INET : AF_INET6);

    // The accepted descriptor is non-blocking and close-on-exec.
    EXPECT_NE(::fcntl(server.Fd(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(server.Fd(), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(::fcntl(client.Fd(), F_GETFL) & O_NONBLOCK, 0);
    char byte;
    std::size_t n = 7;
    EXPECT_EQ(server.Read(&byte, 1, &n), eInsufficientResources);  // EAGAIN: nothing there
    EXPECT_EQ(n, 0u);
    // Nothing else is pending.
    PosixSocket none;
    EXPECT_EQ(none.Accept(listening.socket, nullptr), eInvalidState);

    std::size_t written = 0;
    ASSERT_EQ(client.Write("hello", 5, &written), sOk);
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(ReadSome(server), "hello");
    ASSERT_EQ(server.Write("back", 4, &written), sOk);
    EXPECT_EQ(ReadSome(client), "back");

    // The peer closes: the end of the stream, then writes fail as the peer has gone.
    ASSERT_EQ(server.Close(), sOk);
    EXPECT_FALSE(server.IsOpen());
    ASSERT_TRUE(WaitFor(client.Fd(), POLLIN));
    EXPECT_EQ(client.Read(&byte, 1, &n), eConnectionClosing);
    EXPECT_EQ(n, 0u);
    result_t r = sOk;
    // A TCP peer answers the first write with a reset; a write after that finds it gone.
    for (int i = 0; i < 100 && r != eConnectionClosing; ++i) {
      r = client.Write("x", 1, &written);
      if (r != eConnectionClosing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(r, eConnectionClosing);
    EXPECT_EQ(written, 0u);
  }
}

TEST(PosixSocket, FullBufferWritesNothingAndSucceeds) {
  test::TempFolder folder;
  Listening listening;
  Listen(Family::kUnix, folder, &listening);
  PosixSocket client;
  PosixSocket server;
  Pair(listening, client, server, nullptr);
  const std::vector<char> block(65536, 'b');
  std::size_t written = 1;
  result_t r = sOk;
  for (int i = 0; i < 10000 && r == sOk && written != 0; ++i) r = client.Write(block.data(), block.size(), &written);
  EXPECT_EQ(r, sOk);
  EXPECT_EQ(written, 0u);
}

TEST(PosixSocket, StateAndPathRules) {
  test::TempFolder folder;
  Listening listening;
  Listen(Family::kUnix, folder, &listening);
  const std::string path = folder.File("s.sock");
  EXPECT_TRUE(Exists(path));

  // Operations that need an empty or an open socket.
  EXPECT_EQ(listening.socket.Listen(listening.connectTo, 1), eInvalidState);
  EXPECT_EQ(listening.socket.Connect(listening.connectTo), eInvalidState);
  PosixSocket client;
  PosixSocket server;
  Pair(listening, client, server, nullptr);
  EXPECT_EQ(server.Accept(listening.socket, nullptr), eInvalidArgument);

  PosixSocket closed;
  char byte = 0;
  std::size_t n = 9;
  EXPECT_EQ(closed.Write(&byte, 1, &n), eNotInitialized);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(closed.Read(&byte, 1, &n), eNotInitialized);
  EXPECT_EQ(closed.Close(), eNotInitialized);
  SocketAddress local;
  EXPECT_EQ(closed.GetLocalAddress(&local), eNotInitialized);

  // A second listener does not replace the existing file; its failure leaves it there.
  PosixSocket second;
  EXPECT_LT(second.Listen(listening.connectTo, 1), 0);
  EXPECT_FALSE(second.IsOpen());
  EXPECT_TRUE(Exists(path));

  // Closing the listener removes its file; connecting to a missing path fails.
  ASSERT_EQ(listening.socket.Close(), sOk);
  EXPECT_FALSE(Exists(path));
  PosixSocket late;
  EXPECT_EQ(late.Connect(listening.connectTo), eFileNotFound);
  EXPECT_FALSE(late.IsOpen());
}

// Only the user's own processes are accepted on a Unix-domain socket.
TEST(PosixSocket, UnixPeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
  test::TempFolder folder;
  Listening listening;
  Listen(Family::kUnix, folder, &listening);
  const std::string path = folder.File("s.sock");
  ASSERT_EQ(::chmod(folder.path.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0777), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another user connects and waits to be let go.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, listening.connectTo.Address(), listening.connectTo.Length()) != 0) ::_exit(3);
    char byte;
    (void)::read(fd, &byte, 1);
    ::_exit(0);
  }
  ASSERT_TRUE(WaitFor(listening.socket.Fd(), POLLIN));
  PosixSocket refused;
  EXPECT_EQ(refused.Accept(listening.socket, nullptr), eAccessDenied);
  EXPECT_FALSE(refused.IsOpen());
  // Lets the child go in any case.
  if (refused.IsOpen()) refused.Close();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The user's own connection is taken.
  PosixSocket client;
  PosixSocket server;
  Pair(listening, client, server, nullptr);
}

}  // namespace
}  // namespace oxa::transport
