// The reactor's wake-up socket: a pipe whose read end is polled like a socket. Signal
// writes one byte from any thread; the reactor drains the pipe when it becomes readable.
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/rtl/object.h"
#include "oxa/rtl/weak_reference.h"
#include "reactor_socket.h"

namespace oxa::transport {

class PosixUpdateSignal : public ReactorSocket, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IReactorSocket>;

  PosixUpdateSignal() noexcept = default;
  // Closes both ends; unregisters first when the owner has not detached it.
  ~PosixUpdateSignal();

  // Makes the pipe and registers its read end with reactor, reading. 0x80000046 for a
  // null reactor, the mapped errno when the pipe cannot be made, or the failure of Add.
  result_t Open(PosixReactor* reactor) noexcept;
  // Writes one byte. 0x8000006a when not open; 0 also when the pipe is full, since a
  // wake-up is pending then.
  result_t Signal() noexcept;
  // Unregisters from the reactor (once) and forgets it.
  void Detach() noexcept;

  void OnEvent(std::uint32_t flags) override;

 private:
  std::atomic<PosixReactor*> m_reactor{nullptr};
  int m_write = -1;
  int m_read = -1;
};

using PosixUpdateSignalObject = ObjectWithWeakReferences<PosixUpdateSignal, SimpleObjectFactory>;

}  // namespace oxa::transport
