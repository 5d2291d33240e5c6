// The call flow of remote calls: which incoming calls each thread is serving right now.
//
// While a thread serves a request that came through a transport connection it records
// the request's call number for that connection; a request that the thread sends back
// over the same connection meanwhile carries that number, so that the peer runs it on
// the thread that waits for the outer call. Entries live on the serving thread's stack
// and nest strictly; the chain is per thread and needs no lock.
//
// At most one manager exists per process at a time: transport connections created with
// call flow acquire it and release it when they go, and the last release deletes it.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace oxa::remoting {

// One call being served, on the serving thread's stack.
struct CallFlowEntry {
  std::uint64_t callNumber = 0;
  // The transport connection that delivered the call, compared by identity only.
  const void* transport = nullptr;
  // The next (outer) entry of the same thread.
  CallFlowEntry* next = nullptr;
};

class CallFlowManager {
 public:
  CallFlowManager(const CallFlowManager&) = delete;
  CallFlowManager& operator=(const CallFlowManager&) = delete;

  // Makes entry the calling thread's innermost one.
  void EnterCall(CallFlowEntry* entry) noexcept;
  // Makes the innermost entry's next entry the calling thread's innermost one.
  void LeaveCall() noexcept;
  // Walks the calling thread's entries from the innermost outwards: the first whose
  // transport is the given one writes its call number to out (true). False, out
  // untouched, when there is none.
  bool FindCall(const void* transport, std::uint64_t* out) const noexcept;

 private:
  friend CallFlowManager* AcquireCallFlowManager();
  friend void ReleaseCallFlowManager() noexcept;

  // Creates the thread-specific key; throws CheckResultFailedException with the mapped
  // errno when it cannot be created.
  CallFlowManager();
  ~CallFlowManager();

  pthread_key_t m_key{};
  bool m_keyCreated = false;
};

// The process's manager, created when there is none. Each acquire is matched by one
// ReleaseCallFlowManager. Throws CheckResultFailedException when the thread-specific key
// cannot be created.
CallFlowManager* AcquireCallFlowManager();
// The last release deletes the manager and its key; a later acquire creates a new one.
void ReleaseCallFlowManager() noexcept;

// Serves one call for the lifetime of a scope: enters the entry at construction (when
// there is a manager) and leaves it at destruction, also when the scope ends by an
// exception.
class CallFlowScope {
 public:
  CallFlowScope(CallFlowManager* manager, std::uint64_t callNumber, const void* transport) noexcept
      : m_manager(manager), m_entry{callNumber, transport, nullptr} {
    if (m_manager) m_manager->EnterCall(&m_entry);
  }
  ~CallFlowScope() {
    if (m_manager) m_manager->LeaveCall();
  }
  CallFlowScope(const CallFlowScope&) = delete;
  CallFlowScope& operator=(const CallFlowScope&) = delete;

 private:
  CallFlowManager* m_manager;
  CallFlowEntry m_entry;
};

}  // namespace oxa::remoting
