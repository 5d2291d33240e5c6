// A poll-based event loop over the sockets of one transport provider.
//
// Sockets register (Add) and unregister (Remove) from any thread; the reactor holds them
// only through weak references and turns one into a strong reference for the length of a
// callback. One thread at a time runs RunOnce and CloseAll. Registration reserves room in a
// spare pair of arrays; the polling thread rebuilds its arrays from the socket list when
// something changed (swapping in the spare ones when they are larger), so poll runs on
// arrays that nothing else touches, without the mutex, and a cycle allocates nothing. Every
// change wakes a waiting poll through the update signal, a pipe registered like a socket.
//
// Lock order: a socket's mutex may be held while the reactor's mutex is taken, never the
// reverse; callbacks run without the reactor's mutex.
#pragma once

#include <poll.h>

#include <atomic>
#include <cstdint>

#include "oxa/rtl/iweak_reference.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/vector.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "reactor_socket.h"

namespace oxa::transport {

class PosixUpdateSignal;

class PosixReactor {
 public:
  PosixReactor();
  ~PosixReactor();
  PosixReactor(const PosixReactor&) = delete;
  PosixReactor& operator=(const PosixReactor&) = delete;

  // Reserves room for capacity sockets and registers the update signal; called once.
  // 0x80000041 without memory, or the failure of opening the signal.
  result_t Init(std::uint32_t capacity) noexcept;
  // Registers a socket whose descriptor and interest are set: 0, 0x80000041 without
  // memory (nothing registered), or the failure of waking the loop.
  result_t Add(ReactorSocket* socket) noexcept;
  // Unregisters a registered socket; each registration is removed exactly once.
  void Remove(ReactorSocket* socket) noexcept;
  // Sets or clears the read interest; the change takes effect at the next cycle.
  result_t SetReadInterest(ReactorSocket* socket, bool on) noexcept;
  // One cycle: waits up to timeoutMs (-1 or less: without limit) and delivers the events.
  // 0 when events were delivered, 1 when none, negative when poll failed.
  result_t RunOnce(std::int32_t timeoutMs) noexcept;
  // Delivers the failed event once to every live socket of the last rebuild (also one
  // that has unregistered since) and to every socket registered after it.
  void CloseAll() noexcept;

  // Wakes a waiting cycle: 0 (also without an update signal) or the signal's failure.
  result_t Wake() noexcept;
  // Takes the update signal out of the reactor, unregisters and releases it.
  void DetachUpdateSignal() noexcept;

 private:
  // Marks the arrays for a rebuild and wakes the loop; the signal's result.
  result_t MarkDirty() noexcept;
  // Rebuilds the arrays from the list (under the mutex). 0 or 0x80000041.
  result_t Rebuild() noexcept;
  // Makes sure that either the current or the spare arrays can hold count entries.
  result_t ReserveFor(std::uint32_t count) noexcept;
  void ReleaseReferences() noexcept;
  // Delivers the failed event to every live socket of the current arrays that this
  // close-all has not failed yet; restarts when another sweep ran meanwhile.
  class Lock;
  void SweepFailed(Lock& lock, std::uint32_t closeAll) noexcept;
  PosixUpdateSignal* TakeUpdateSignal() noexcept;

  types::vector_t<pollfd> m_poll;
  types::vector_t<IWeakReference*> m_references;
  types::vector_t<pollfd> m_sparePoll;
  types::vector_t<IWeakReference*> m_spareReferences;
  ReactorListNode m_head;
  std::uint32_t m_count = 0;
  std::atomic<std::uint32_t> m_dirty{0};
  sync::RecursiveMutex m_mutex;
  std::uint32_t m_generation = 0;
  // Numbers the close-all sweeps.
  std::uint32_t m_closeAlls = 0;
  // One reference held; null until Init.
  PosixUpdateSignal* m_updateSignal = nullptr;
};

}  // namespace oxa::transport
