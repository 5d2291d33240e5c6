#include "posix_reactor.h"

#include <errno.h>

#include "oxa/rtl/posix_result.h"
#include "oxa/system/sync/lock_traits.h"
#include "posix_update_signal.h"

namespace oxa::transport {

namespace {

// The event flags of one poll entry.
std::uint32_t FlagsOf(const pollfd& entry) noexcept {
  std::uint32_t flags = 0;
  const short returned = entry.revents;
  if (returned & (POLLERR | POLLHUP | POLLNVAL)) flags = kSocketFailed;
  if (returned & POLLOUT) flags |= (entry.events & POLLOUT) ? kSocketWritable : kSocketFailed;
  if (returned & (POLLIN | POLLRDNORM)) flags |= (entry.events & POLLIN) ? kSocketReadable : kSocketFailed;
  return flags;
}

}  // namespace

// Holds the reactor's mutex and lets it go around callbacks.
class PosixReactor::Lock {
 public:
  explicit Lock(pthread_mutex_t& m) : m_(m) { sync::MutexTraits::Lock(m_); }
  ~Lock() {
    if (m_held) sync::MutexTraits::Unlock(m_);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  void Unlock() {
    sync::MutexTraits::Unlock(m_);
    m_held = false;
  }
  void Relock() {
    sync::MutexTraits::Lock(m_);
    m_held = true;
  }

 private:
  pthread_mutex_t& m_;
  bool m_held = true;
};

PosixReactor::PosixReactor() = default;

PosixReactor::~PosixReactor() {
  DetachUpdateSignal();
  ReleaseReferences();
}

void PosixReactor::ReleaseReferences() noexcept {
  for (IWeakReference* weak : m_references)
    if (weak) weak->Release();
  m_references.clear();
}

result_t PosixReactor::ReserveFor(std::uint32_t count) noexcept {
  try {
    if (m_poll.capacity() < count && m_sparePoll.capacity() < count) m_sparePoll.reserve(count);
    if (m_references.capacity() < count && m_spareReferences.capacity() < count) m_spareReferences.reserve(count);
    return sOk;
  } catch (...) {
    return eOutOfMemory;
  }
}

result_t PosixReactor::Init(std::uint32_t capacity) noexcept {
  {
    Lock lock(m_mutex.native());
    if (ReserveFor(capacity) < 0) return eOutOfMemory;
  }
  PosixUpdateSignalObject* signal = nullptr;
  result_t r = PosixUpdateSignalObject::Create(nullptr, &signal);
  if (r < 0) return r;
  r = signal->Open(this);
  if (r < 0) {
    signal->Release();
    return r;
  }
  PosixUpdateSignal* old;
  {
    Lock lock(m_mutex.native());
    old = m_updateSignal;
    m_updateSignal = signal;
  }
  if (old) {
    old->Detach();
    static_cast<IReactorSocket*>(old)->Release();
  }
  return sOk;
}

result_t PosixReactor::Add(ReactorSocket* socket) noexcept {
  {
    Lock lock(m_mutex.native());
    if (ReserveFor(m_count + 1) < 0) return eOutOfMemory;
    if (socket->m_weak) {
      socket->m_weak->Release();
      socket->m_weak = nullptr;
    }
    IWeakReferenceSupport* support = nullptr;
    if (socket->QueryInterface(iid_of<IWeakReferenceSupport>, reinterpret_cast<void**>(&support)) >= 0 && support) {
      support->GetWeakReference(&socket->m_weak);
      support->Release();
    }
    socket->prev = m_head.prev;
    socket->next = &m_head;
    m_head.prev->next = socket;
    m_head.prev = socket;
    ++m_count;
  }
  return MarkDirty();
}

void PosixReactor::Remove(ReactorSocket* socket) noexcept {
  {
    Lock lock(m_mutex.native());
    if (socket->m_weak) {
      socket->m_weak->Release();
      socket->m_weak = nullptr;
    }
    if (socket->next != socket) {
      socket->prev->next = socket->next;
      socket->next->prev = socket->prev;
      socket->next = socket;
      socket->prev = socket;
      --m_count;
    }
  }
  (void)MarkDirty();
}

result_t PosixReactor::SetReadInterest(ReactorSocket* socket, bool on) noexcept {
  {
    Lock lock(m_mutex.native());
    const std::uint32_t interest = on ? (socket->m_interest | kInterestRead) : (socket->m_interest & ~kInterestRead);
    if (interest != socket->m_interest) {
      socket->m_interest = interest;
      m_dirty.store(1, std::memory_order_seq_cst);
    }
  }
  const result_t r = Wake();
  return on ? r : sOk;
}

result_t PosixReactor::MarkDirty() noexcept {
  m_dirty.exchange(1, std::memory_order_seq_cst);
  return Wake();
}

result_t PosixReactor::Wake() noexcept {
  PosixUpdateSignal* signal;
  {
    Lock lock(m_mutex.native());
    signal = m_updateSignal;
    if (signal) static_cast<IReactorSocket*>(signal)->AddRef();
  }
  if (!signal) return sOk;
  const result_t r = signal->Signal();
  static_cast<IReactorSocket*>(signal)->Release();
  return r;
}

PosixUpdateSignal* PosixReactor::TakeUpdateSignal() noexcept {
  Lock lock(m_mutex.native());
  PosixUpdateSignal* signal = m_updateSignal;
  m_updateSignal = nullptr;
  return signal;
}

void PosixReactor::DetachUpdateSignal() noexcept {
  if (PosixUpdateSignal* signal = TakeUpdateSignal()) {
    signal->Detach();
    static_cast<IReactorSocket*>(signal)->Release();
  }
}

result_t PosixReactor::Rebuild() noexcept {
  ReleaseReferences();
  m_poll.clear();
  if (m_poll.capacity() < m_count) m_poll.swap(m_sparePoll);
  if (m_references.capacity() < m_count) m_references.swap(m_spareReferences);
  // A sweep that still walks the old arrays (a callback further up this thread's stack)
  // must not go on over the new ones.
  ++m_generation;
  try {
    m_poll.resize(m_count);
    m_references.resize(m_count);
  } catch (...) {
    m_poll.clear();
    m_references.clear();
    return eOutOfMemory;
  }
  std::uint32_t i = 0;
  for (ReactorListNode* node = m_head.next; node != &m_head && i < m_count; node = node->next, ++i) {
    auto* socket = static_cast<ReactorSocket*>(node);
    short events = 0;
    if (socket->m_interest & kInterestRead) events |= POLLIN | POLLRDNORM;
    if (socket->m_interest & kInterestWrite) events |= POLLOUT;
    m_poll[i] = pollfd{socket->m_fd, events, 0};
    m_references[i] = socket->m_weak;
    if (socket->m_weak) socket->m_weak->AddRef();
  }
  return sOk;
}

result_t PosixReactor::RunOnce(std::int32_t timeoutMs) noexcept {
  if (m_dirty.exchange(0, std::memory_order_seq_cst)) {
    Lock lock(m_mutex.native());
    const result_t r = Rebuild();
    if (r < 0) {
      m_dirty.store(1, std::memory_order_seq_cst);
      return r;
    }
  }
  if (timeoutMs < -1) timeoutMs = -1;
  const std::uint32_t entries = m_references.size();
  errno = 0;
  const int ready = ::poll(m_poll.data(), entries, timeoutMs);
  if (ready < 0) {
    const int error = errno;
    if (error == EINTR) return sOk;
    return error == 0 ? ePlatformUnspecified : posix::ResultFromErrno(error);
  }
  if (ready == 0) return sFalse;

  Lock lock(m_mutex.native());
  const std::uint32_t generation = ++m_generation;
  result_t result = sFalse;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint32_t flags = FlagsOf(m_poll[i]);
    if (flags == 0) continue;
    IWeakReference* weak = m_references[i];
    IReactorSocket* socket = nullptr;
    if (!weak || weak->Lock(iid_of<IReactorSocket>, reinterpret_cast<void**>(&socket)) != sOk || !socket) continue;
    lock.Unlock();
    socket->OnEvent(flags);
    socket->Release();
    lock.Relock();
    result = sOk;
    if (m_generation != generation) break;
  }
  return result;
}

void PosixReactor::CloseAll() noexcept {
  Lock lock(m_mutex.native());
  const std::uint32_t closeAll = ++m_closeAlls;
  SweepFailed(lock, closeAll);
  // Sockets registered since the last cycle are reached as well.
  if (m_dirty.exchange(0, std::memory_order_seq_cst)) {
    if (Rebuild() < 0) {
      m_dirty.store(1, std::memory_order_seq_cst);
      return;
    }
    SweepFailed(lock, closeAll);
  }
}

void PosixReactor::SweepFailed(Lock& lock, std::uint32_t closeAll) noexcept {
  std::uint32_t generation = ++m_generation;
  std::uint32_t size = m_references.size();
  for (std::uint32_t i = 0; i < size;) {
    IWeakReference* weak = m_references[i];
    IReactorSocket* socket = nullptr;
    if (weak && weak->Lock(iid_of<IReactorSocket>, reinterpret_cast<void**>(&socket)) == sOk && socket) {
      // Every registered socket is a ReactorSocket.
      auto* reactorSocket = static_cast<ReactorSocket*>(socket);
      if (reactorSocket->m_failedBySweep == closeAll) {
        lock.Unlock();
        socket->Release();
        lock.Relock();
        ++i;
        continue;
      }
      reactorSocket->m_failedBySweep = closeAll;
      lock.Unlock();
      socket->OnEvent(kSocketFailed);
      socket->Release();
      lock.Relock();
      if (m_generation != generation) {
        generation = ++m_generation;
        size = m_references.size();
        i = 0;
        continue;
      }
    }
    ++i;
  }
}

}  // namespace oxa::transport
