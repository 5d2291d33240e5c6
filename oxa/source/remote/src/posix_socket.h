// One non-blocking BSD stream socket, with the Unix-domain path that its close removes.
//
// Every failing system call becomes a result code by the framework's errno mapping, with
// these exceptions: a connect in progress is success; nothing to accept and a connection
// aborted before it was accepted give 0x8000006a; a write to a peer that has gone gives
// 0x80020223, and one that would block writes 0 bytes with success; a read at the end of
// the stream gives 0x80020223; failing to make a descriptor non-blocking gives 0x80000042.
// Interrupted writes, reads and accepts are repeated.
//
// Writes never raise SIGPIPE. Descriptors are close-on-exec, so that no socket leaks into a
// child process. A Unix-domain connection is accepted only from a peer of the same user.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>

#include "oxa/rtl/result_codes.h"
#include "socket_address.h"

namespace oxa::transport {

class PosixSocket {
 public:
  PosixSocket() noexcept = default;
  // Closes the socket when it is still open.
  ~PosixSocket();
  PosixSocket(const PosixSocket&) = delete;
  PosixSocket& operator=(const PosixSocket&) = delete;

  // Starts connecting to address; the connection may complete later (wait for
  // writability). 0x8000006a when the socket is open already.
  result_t Connect(const SocketAddress& address) noexcept;
  // Binds to address and listens. A Unix-domain path that exists already is not replaced
  // (bind fails). 0x8000006a when the socket is open already.
  result_t Listen(const SocketAddress& address, std::uint32_t backlog) noexcept;
  // Takes one pending connection of listening into this empty socket (0x80000046 when it
  // is open); the peer's address goes to *peer (may be null). A Unix-domain peer of
  // another user is refused with 0x80000045.
  result_t Accept(PosixSocket& listening, SocketAddress* peer) noexcept;
  // One write; *written is the count taken (0 when the socket buffer is full).
  // 0x8000006b on a closed socket.
  result_t Write(const void* data, std::size_t length, std::size_t* written) noexcept;
  // One read of at most size bytes; *read is the count. 0x8000006b on a closed socket.
  result_t Read(void* buffer, std::size_t size, std::size_t* read) noexcept;
  result_t GetLocalAddress(SocketAddress* address) const noexcept;
  // Closes the descriptor and removes the Unix-domain path of a listening socket;
  // 0x8000006b when closed.
  result_t Close() noexcept;

  int Fd() const noexcept { return m_fd; }
  bool IsOpen() const noexcept { return m_fd >= 0; }

 private:
  // Closes a descriptor made by a failed operation and returns code.
  result_t Fail(result_t code) noexcept;

  std::unique_ptr<char[]> m_unixPath;
  int m_fd = -1;
};

}  // namespace oxa::transport
