#include "posix_pipe.h"

#include <errno.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "oxa/remoting/remoting_descriptors.h"
#include "oxa/rtl/clock.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/posix_result.h"
#include "oxa/system/sync/lock_traits.h"
#include "posix_reactor.h"

namespace oxa::transport {

namespace {

using ByteSpan = types::range_t<std::uint8_t*>;
using ConstByteSpan = types::range_t<const std::uint8_t*>;

std::uint64_t NowMs() noexcept { return datetime::MonotonicMilliseconds(); }

// The part of budgetMs left since start, at least 0; -1 (no limit) for a negative budget.
int RemainingMs(std::uint64_t start, std::int32_t budgetMs) noexcept {
  if (budgetMs < 0) return -1;
  const std::uint64_t elapsed = NowMs() - start;
  return elapsed >= static_cast<std::uint64_t>(budgetMs) ? 0 : static_cast<int>(budgetMs - elapsed);
}

// Waits until fd reports one of events, within budgetMs from start. 0 when it did;
// 0x80000221 when the time ran out; 0x80020223 on a failure, error or hang-up.
result_t WaitFor(int fd, short events, std::uint64_t start, std::int32_t budgetMs) noexcept {
  pollfd entry{fd, events, 0};
  int ready;
  do {
    entry.revents = 0;
    ready = ::poll(&entry, 1, RemainingMs(start, budgetMs));
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) return eTimeout;
  if (ready < 0 || (entry.revents & (POLLERR | POLLHUP | POLLNVAL))) return eConnectionClosing;
  return sOk;
}

// Waits without limit until fd can take more bytes or reports a failure, which the next
// write then returns.
result_t WaitWritable(int fd) noexcept {
  pollfd entry{fd, POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, -1);
  } while (ready < 0 && errno == EINTR);
  return ready < 0 ? posix::ResultFromErrno(errno) : sOk;
}

// Whether a session narrowed [buffer, buffer + size) to a part of it.
bool WithinBuffer(const ByteSpan& range, const std::uint8_t* buffer, std::size_t size) noexcept {
  return range.first == buffer && range.last >= range.first && range.last <= buffer + size;
}

}  // namespace

PosixPipe::PosixPipe(IServiceLocator* locator) : ObjectRootEx(locator) {}

PosixPipe::~PosixPipe() {
  if (m_session && m_socket.IsOpen()) RunClosingExchange();
  if (m_reactor) m_reactor->Remove(this);
  m_reactor = nullptr;
  m_provider = nullptr;
  if (m_socket.IsOpen()) m_socket.Close();
  m_endpoint = nullptr;
  m_session = nullptr;
}

result_t PosixPipe::FailOpen(result_t code) noexcept {
  if (m_socket.IsOpen()) m_socket.Close();
  m_session = nullptr;
  return code;
}

result_t PosixPipe::Register(PosixReactor* reactor, ITransportProvider* provider) noexcept {
  try {
    sync::ScopedLock guard(m_mutex.native());
    m_provider = objptr_t<ITransportProvider>(provider);
    SetFd(m_socket.Fd());
    m_reactor = reactor;
    return reactor->Add(this);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t PosixPipe::Connect(PosixReactor* reactor, ITransportProvider* provider, const SocketAddress& address,
                            std::int32_t timeoutMs, ISecureSession* session) noexcept {
  if (!reactor || !provider) return eInvalidArgument;
  if (m_socket.IsOpen()) return eAlreadyDone;
  result_t r = m_socket.Connect(address);
  if (r < 0) return r;
  const std::uint64_t start = NowMs();
  r = WaitFor(m_socket.Fd(), POLLOUT, start, timeoutMs);
  if (r < 0) return FailOpen(r);
  m_session = objptr_t<ISecureSession>(session);
  if (m_session) {
    r = RunHandshake(start, timeoutMs);
    if (r < 0) return FailOpen(r);
  }
  m_peer = address;
  return Register(reactor, provider);
}

result_t PosixPipe::Accept(PosixReactor* reactor, ITransportProvider* provider, PosixSocket& listening,
                           ISecureSession* session) noexcept {
  if (!reactor || !provider) return eInvalidArgument;
  if (m_socket.IsOpen()) return eAlreadyDone;
  result_t r = m_socket.Accept(listening, &m_peer);
  if (r < 0) return r;
  m_session = objptr_t<ISecureSession>(session);
  if (m_session) {
    r = RunHandshake(NowMs(), kServerHandshakeBudgetMs);
    if (r < 0) return FailOpen(r);
  }
  return Register(reactor, provider);
}

result_t PosixPipe::RunHandshake(std::uint64_t start, std::int32_t budgetMs) noexcept {
  result_t r = m_session->DoHandshake();
  for (;;) {
    if (r < 0) return r;
    const result_t flushed = FlushSession();
    if (flushed < 0) return flushed;
    if (r == sSecureNeedMoreInput) {
      const result_t fed = WaitAndFeed(start, budgetMs);
      if (fed < 0) return fed;
    } else if (r == sOk) {
      return sOk;
    }
    r = m_session->DoHandshake();
  }
}

void PosixPipe::RunClosingExchange() noexcept {
  const std::uint64_t start = NowMs();
  result_t r = m_session->Shutdown();
  while (r >= 0) {
    if (FlushSession() < 0) return;
    if (r == sSecureNeedMoreInput) {
      if (WaitAndFeed(start, kClosingBudgetMs) < 0) return;
    } else if (r == sOk) {
      return;
    }
    r = m_session->Shutdown();
  }
}

result_t PosixPipe::FlushSession() noexcept {
  std::uint8_t buffer[kBufferSize];
  for (;;) {
    ByteSpan output(buffer, buffer + sizeof buffer);
    const result_t r = m_session->ReadNetworkOut(&output);
    if (r < 0) return r;
    if (!WithinBuffer(output, buffer, sizeof buffer)) return eUnexpected;
    const std::size_t count = output.size();
    if (count) {
      const result_t written = WriteAll(buffer, count);
      if (written < 0) return written;
    }
    if (count < sizeof buffer) return sOk;
  }
}

result_t PosixPipe::WaitAndFeed(std::uint64_t start, std::int32_t budgetMs) noexcept {
  result_t r = WaitFor(m_socket.Fd(), POLLIN | POLLRDNORM, start, budgetMs);
  if (r < 0) return r;
  std::uint8_t buffer[kBufferSize];
  std::size_t count = 0;
  r = m_socket.Read(buffer, sizeof buffer, &count);
  if (r < 0) return r;
  return m_session->WriteNetworkIn(ConstByteSpan(buffer, buffer + count));
}

result_t PosixPipe::WriteAll(const std::uint8_t* data, std::size_t length) noexcept {
  std::size_t done = 0;
  while (done < length) {
    std::size_t written = 0;
    result_t r = m_socket.Write(data + done, length - done, &written);
    if (r < 0) return r;
    if (written > length - done) return eUnexpected;
    if (written == 0) {
      // The socket's buffer is full: wait until it drains instead of spinning.
      r = WaitWritable(m_socket.Fd());
      if (r < 0) return r;
      continue;
    }
    done += written;
  }
  return sOk;
}

result_t PosixPipe::SendStaged(const std::uint8_t* data, std::size_t length) noexcept {
  if (!m_session) return WriteAll(data, length);
  const result_t r = m_session->WriteApplicationData(ConstByteSpan(data, data + length));
  if (r < 0) return r;
  return FlushSession();
}

result_t PosixPipe::Send(const remoting::BufferList& buffers) noexcept {
  try {
    sync::ScopedLock guard(m_mutex.native());
    std::uint8_t staged[kBufferSize];
    std::size_t used = 0;
    result_t r = sOk;
    for (const remoting::ByteRange& range : buffers) {
      if (range.last < range.first || (!range.first && range.last)) return eInvalidArgument;
      const std::uint8_t* p = range.first;
      std::size_t left = range.size();
      while (left) {
        const std::size_t take = std::min(left, sizeof staged - used);
        std::memcpy(staged + used, p, take);
        used += take;
        p += take;
        left -= take;
        if (used == sizeof staged) {
          r = SendStaged(staged, used);
          used = 0;
          if (r < 0) return r;
        }
      }
    }
    if (used) r = SendStaged(staged, used);
    return r;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t PosixPipe::SetEndpoint(remoting::IConnectionEndpoint* endpoint) noexcept {
  try {
    sync::ScopedLock guard(m_mutex.native());
    if (!m_socket.IsOpen() || !m_reactor) return eInvalidState;
    m_endpoint = objptr_t<remoting::IConnectionEndpoint>(endpoint);
    if (endpoint) return m_reactor->SetReadInterest(this, true);
    (void)m_reactor->SetReadInterest(this, false);
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

void PosixPipe::CloseWith(std::uint32_t reason) noexcept {
  PosixReactor* reactor;
  objptr_t<ITransportProvider> provider;
  objptr_t<remoting::IConnectionEndpoint> endpoint;
  try {
    sync::ScopedLock guard(m_mutex.native());
    reactor = std::exchange(m_reactor, nullptr);
    provider = std::move(m_provider);
    endpoint = std::move(m_endpoint);
  } catch (...) {
    return;
  }
  if (reactor) reactor->Remove(this);
  provider = nullptr;
  if (endpoint) endpoint->OnClose(reason);
}

void PosixPipe::OnEvent(std::uint32_t flags) noexcept {
  if (flags & kSocketWritable) flags |= kSocketFailed;
  // A hang-up or error that comes with readable data is read first: what the peer sent
  // before it went is delivered, and the read that finds the end closes the pipe.
  if ((flags & kSocketFailed) && !(flags & kSocketReadable)) {
    CloseWith(remoting::kCloseSocketFailed);
    return;
  }
  if (!(flags & kSocketReadable)) return;
  objptr_t<remoting::IConnectionEndpoint> endpoint;
  try {
    sync::ScopedLock guard(m_mutex.native());
    endpoint = m_endpoint;
  } catch (...) {
    return;
  }
  if (!endpoint) {
    if (flags & kSocketFailed) CloseWith(remoting::kCloseSocketFailed);
    return;
  }
  std::uint8_t buffer[kBufferSize];
  std::size_t count = 0;
  if (m_socket.Read(buffer, sizeof buffer, &count) < 0) {
    endpoint = nullptr;
    CloseWith(remoting::kCloseSocketFailed);
    return;
  }
  if (!m_session) {
    const result_t r = endpoint->OnData(buffer, buffer + count);
    endpoint = nullptr;
    if (r < 0) CloseWith(remoting::kCloseDataRefused);
    return;
  }
  ReceiveSecure(endpoint.get(), buffer, count);
}

void PosixPipe::ReceiveSecure(remoting::IConnectionEndpoint* endpoint, std::uint8_t* buffer,
                              std::size_t count) noexcept {
  bool failed = false;
  try {
    // The session is used under the pipe's mutex, which senders hold as well; the endpoint
    // is called without it.
    sync::ScopedLock guard(m_mutex.native());
    failed = m_session->WriteNetworkIn(ConstByteSpan(buffer, buffer + count)) < 0;
    while (!failed) {
      ByteSpan plain(buffer, buffer + kBufferSize);
      const result_t r = m_session->ReadApplicationData(&plain);
      if (r < 0) {
        failed = true;
        break;
      }
      if (!plain.first || plain.empty()) break;
      if (!WithinBuffer(plain, buffer, kBufferSize)) {
        failed = true;
        break;
      }
      sync::MutexTraits::Unlock(m_mutex.native());
      result_t delivered;
      try {
        delivered = endpoint->OnData(plain.first, plain.last);
      } catch (...) {
        delivered = ResultFromCurrentException();
      }
      sync::MutexTraits::Lock(m_mutex.native());
      if (delivered < 0) failed = true;
    }
    if (FlushSession() < 0) failed = true;
  } catch (...) {
    failed = true;
  }
  if (failed) CloseWith(remoting::kCloseDataRefused);
}

result_t PosixPipe::GetConnectionInfo(anydescrptr_holder_t* out) noexcept {
  if (!out) return eInvalidArgument;
  try {
    IAllocator* allocator = GetAllocator();
    const auto fill = [&](const SerObjDescriptor* descriptor) -> void* {
      void* object = descriptor->helper->Create(nullptr, allocator);
      if (!object) throw std::bad_alloc();
      anydescrptr_holder_t holder(object, descriptor, allocator);
      out->swap(holder);
      return object;
    };
    SocketAddress local;
    if (m_peer.Family() == AF_UNIX) {
      auto* info = static_cast<remoting::UdsTransportConnectionInfo*>(
          fill(GetSerDescriptor<remoting::UdsTransportConnectionInfo>()));
      const char* path = nullptr;
      m_peer.ToPath(&path);
      if (!*path) {
        // An accepted connection: the peer has no path of its own; the listening one.
        result_t r = m_socket.GetLocalAddress(&local);
        if (r >= 0) r = local.ToPath(&path);
        if (r < 0) return r;
      }
      info->path = string8_t(path, allocator);
      return sOk;
    }
    auto* info = static_cast<remoting::TcpTransportConnectionInfo*>(
        fill(GetSerDescriptor<remoting::TcpTransportConnectionInfo>()));
    char text[SocketAddress::kIpTextBufferSize];
    result_t r = m_socket.GetLocalAddress(&local);
    if (r >= 0) r = local.ToIpText(text, &info->localPort);
    if (r < 0) return r;
    info->localAddress = string8_t(text, allocator);
    r = m_peer.ToIpText(text, &info->remotePort);
    if (r < 0) return r;
    info->remoteAddress = string8_t(text, allocator);
    return sOk;
  } catch (...) {
    return ManageException(GetTracer(), ITracer::kError, "PosixPipe::GetConnectionInfo: ");
  }
}

}  // namespace oxa::transport
