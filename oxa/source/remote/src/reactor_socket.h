// The base of every socket that registers with a PosixReactor: its descriptor, what it
// waits for, and the weak reference through which the reactor reaches it.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/iweak_reference.h"
#include "oxa/transport/ireactor_socket.h"

namespace oxa::transport {

class PosixReactor;

// A node of the reactor's circular list of registered sockets.
struct ReactorListNode {
  ReactorListNode* next = this;
  ReactorListNode* prev = this;
};

// Interest bits.
inline constexpr std::uint32_t kInterestRead = 1;
inline constexpr std::uint32_t kInterestWrite = 2;

// The concrete socket is built as ObjectWithWeakReferences, so that the reactor holds it
// only weakly: it dies when its owner lets it go, even while it is registered.
class ReactorSocket : public ReactorListNode, public IReactorSocket {
 public:
  ReactorSocket(const ReactorSocket&) = delete;
  ReactorSocket& operator=(const ReactorSocket&) = delete;

 protected:
  ReactorSocket() noexcept = default;
  ~ReactorSocket() {
    if (m_weak) m_weak->Release();
  }

  // The descriptor to poll; set before the socket registers.
  void SetFd(int fd) noexcept { m_fd = fd; }

 private:
  friend class PosixReactor;

  // The fields below belong to the reactor and change under its mutex.
  int m_fd = -1;
  std::uint32_t m_interest = 0;
  // The socket's own weak reference, held while it is registered.
  IWeakReference* m_weak = nullptr;
  // The close-all sweep that last failed the socket.
  std::uint32_t m_failedBySweep = 0;
};

}  // namespace oxa::transport
