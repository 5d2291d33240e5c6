#include "posix_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "oxa/rtl/posix_result.h"

namespace oxa::transport {

namespace {

constexpr std::size_t kAcceptAddressSize = 128;

// O_NONBLOCK on fd: 0, or 0x80000042.
result_t SetNonBlocking(int fd) noexcept {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return eNotSupported;
  return sOk;
}

void SetKeepAlive(int fd) noexcept {
  const int on = 1;
  (void)::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
}

result_t LastError() noexcept {
  const int error = errno;
  return error == 0 ? ePlatformUnspecified : posix::ResultFromErrno(error);
}

}  // namespace

PosixSocket::~PosixSocket() {
  if (IsOpen()) Close();
}

result_t PosixSocket::Fail(result_t code) noexcept {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_unixPath.reset();
  return code;
}

result_t PosixSocket::Connect(const SocketAddress& address) noexcept {
  if (IsOpen()) return eInvalidState;
  if (!address.Address()) return eInvalidArgument;
  m_fd = ::socket(address.Family(), SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_fd < 0) return Fail(LastError());
  if (SetNonBlocking(m_fd) < 0) return Fail(eNotSupported);
  // An interrupted non-blocking connect goes on in the background like one in progress.
  if (::connect(m_fd, address.Address(), address.Length()) < 0 && errno != EINPROGRESS && errno != EINTR)
    return Fail(LastError());
  SetKeepAlive(m_fd);
  return sOk;
}

result_t PosixSocket::Listen(const SocketAddress& address, std::uint32_t backlog) noexcept {
  if (IsOpen()) return eInvalidState;
  if (!address.Address()) return eInvalidArgument;
  m_fd = ::socket(address.Family(), SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_fd < 0) return Fail(LastError());
  const int on = 1;
  if (::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0) return Fail(LastError());
  if (::bind(m_fd, address.Address(), address.Length()) < 0) return Fail(LastError());
  if (address.Family() == AF_UNIX) {
    // From here on a failure removes the file that bind made.
    const char* path = nullptr;
    address.ToPath(&path);
    const std::size_t length = std::strlen(path);
    m_unixPath.reset(new (std::nothrow) char[length + 1]);
    if (!m_unixPath) {
      ::unlink(path);
      return Fail(eOutOfMemory);
    }
    std::memcpy(m_unixPath.get(), path, length + 1);
  }
  result_t r = SetNonBlocking(m_fd);
  if (r >= 0 && ::listen(m_fd, static_cast<int>(backlog > 0x7fffffffu ? 0x7fffffffu : backlog)) < 0) r = LastError();
  if (r < 0) {
    if (m_unixPath) ::unlink(m_unixPath.get());
    return Fail(r);
  }
  return sOk;
}

result_t PosixSocket::Accept(PosixSocket& listening, SocketAddress* peer) noexcept {
  if (IsOpen()) return eInvalidArgument;
  if (!listening.IsOpen()) return eNotInitialized;
  alignas(sockaddr_storage) unsigned char buffer[kAcceptAddressSize];
  std::memset(buffer, 0, sizeof buffer);
  socklen_t length = sizeof buffer;
  int fd;
  do {
    fd = ::accept4(listening.m_fd, reinterpret_cast<sockaddr*>(buffer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK || error == ECONNABORTED) return eInvalidState;
    return error == 0 ? ePlatformUnspecified : posix::ResultFromErrno(error);
  }
  const auto* address = reinterpret_cast<const sockaddr*>(buffer);
  if (address->sa_family == AF_UNIX) {
    // Only the user's own processes may talk to its services.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) < 0 || size != sizeof credentials ||
        credentials.uid != ::geteuid()) {
      ::close(fd);
      return eAccessDenied;
    }
  }
  SetKeepAlive(fd);
  if (peer) peer->FromSockaddr(address, length);
  m_fd = fd;
  return sOk;
}

result_t PosixSocket::Write(const void* data, std::size_t length, std::size_t* written) noexcept {
  *written = 0;
  if (!IsOpen()) return eNotInitialized;
  ssize_t n;
  do {
    errno = 0;
    n = ::send(m_fd, data, length, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n >= 0) {
    *written = static_cast<std::size_t>(n);
    return sOk;
  }
  const int error = errno;
  if (error == EPIPE) return eConnectionClosing;
  if (error == EAGAIN || error == EWOULDBLOCK) return sOk;
  return error == 0 ? ePlatformUnspecified : posix::ResultFromErrno(error);
}

result_t PosixSocket::Read(void* buffer, std::size_t size, std::size_t* read) noexcept {
  *read = 0;
  if (!IsOpen()) return eNotInitialized;
  ssize_t n;
  do {
    n = ::read(m_fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n == 0) return eConnectionClosing;
  if (n < 0) return LastError();
  *read = static_cast<std::size_t>(n);
  return sOk;
}

result_t PosixSocket::GetLocalAddress(SocketAddress* address) const noexcept {
  if (!IsOpen()) return eNotInitialized;
  alignas(sockaddr_storage) unsigned char buffer[kAcceptAddressSize];
  std::memset(buffer, 0, sizeof buffer);
  socklen_t length = sizeof buffer;
  if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(buffer), &length) < 0) return LastError();
  return address->FromSockaddr(reinterpret_cast<const sockaddr*>(buffer), length);
}

result_t PosixSocket::Close() noexcept {
  if (!IsOpen()) return eNotInitialized;
  ::close(m_fd);
  m_fd = -1;
  if (m_unixPath) {
    ::unlink(m_unixPath.get());
    m_unixPath.reset();
  }
  return sOk;
}

}  // namespace oxa::transport
