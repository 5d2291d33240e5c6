#include "posix_update_signal.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "oxa/rtl/posix_result.h"
#include "posix_reactor.h"

namespace oxa::transport {

namespace {

// How much one readable event drains; what is left keeps the pipe readable.
constexpr std::size_t kDrainSize = 128;
constexpr char kSignalByte = 'u';

void MakeNonBlocking(int fd) noexcept {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

PosixUpdateSignal::~PosixUpdateSignal() {
  Detach();
  if (m_read >= 0) ::close(m_read);
  if (m_write >= 0) ::close(m_write);
}

result_t PosixUpdateSignal::Open(PosixReactor* reactor) noexcept {
  if (!reactor) return eInvalidArgument;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) < 0) return posix::ResultFromErrno(errno);
  m_read = ends[0];
  m_write = ends[1];
  MakeNonBlocking(m_read);
  MakeNonBlocking(m_write);
  SetFd(m_read);
  const result_t r = reactor->Add(this);
  if (r < 0) return r;
  m_reactor.store(reactor, std::memory_order_seq_cst);
  (void)reactor->SetReadInterest(this, true);
  return sOk;
}

result_t PosixUpdateSignal::Signal() noexcept {
  if (m_write < 0) return eInvalidState;
  ssize_t n;
  do {
    n = ::write(m_write, &kSignalByte, 1);
  } while (n < 0 && errno == EINTR);
  if (n == 1) return sOk;
  if (n == 0) return eNotReady;
  const int error = errno;
  // A full pipe holds a wake-up that the reactor has not consumed yet.
  if (error == EAGAIN || error == EWOULDBLOCK) return sOk;
  return posix::ResultFromErrno(error);
}

void PosixUpdateSignal::Detach() noexcept {
  if (PosixReactor* reactor = m_reactor.exchange(nullptr, std::memory_order_seq_cst)) reactor->Remove(this);
}

void PosixUpdateSignal::OnEvent(std::uint32_t flags) {
  if (flags & kSocketWritable) flags |= kSocketFailed;
  if (m_read < 0 || m_write < 0 || (flags & kSocketFailed)) {
    Detach();
    return;
  }
  if (!(flags & kSocketReadable)) return;
  char drained[kDrainSize];
  errno = 0;
  const ssize_t n = ::read(m_read, drained, sizeof drained);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n <= 0) Detach();
}

}  // namespace oxa::transport
