// The two kinds of pending request of a transport connection: the synchronous request on
// its sender's stack, on whose waiting thread the peer's nested requests run, and the
// asynchronous request on the heap, whose answer goes to the caller's callback through
// the incoming queue.
#pragma once

#include <cstdint>

#include "incoming_queue.h"
#include "oxa/remoting/iasync_connection_callback.h"
#include "oxa/rtl/iobject.h"
#include "oxa/system/event.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "pending_request.h"

namespace oxa::remoting {

class SyncRequest final : public PendingRequest {
 public:
  // reply is the caller's vector, which receives the answer's bytes.
  SyncRequest(std::uint64_t callNumber, types::byte_vector_t& reply) noexcept;
  ~SyncRequest() override;

  // 0, or the code of the failure to make the request's wait (the request is unusable).
  result_t Status() noexcept;

  // Not yet completed: takes the reply, stores status, leaves the list and wakes the
  // sender. Completed before (answered, cancelled or timed out): false, nothing changes.
  bool Complete(result_t status, types::byte_vector_t& reply) noexcept override;
  // While not completed and with no other runnable waiting: keeps runnable for the
  // waiting thread and wakes it.
  bool Post(IRunnable* runnable) noexcept override;

  // Waits until the request is completed, running each posted request on the way. True
  // when an answer completed it; false when the wait itself failed (the request is then
  // completed with that failure, so that no answer is taken any more).
  bool Wait() noexcept;
  // As Wait, with a fresh wait of milliseconds in every round (also after a nested request
  // ran). After a round without a signal the request is completed unless it was, so that
  // a late answer is refused; false then.
  bool WaitFor(std::uint32_t milliseconds) noexcept;

 private:
  // One round: the event's wait result given, ends the request on a time-out or failure,
  // then runs what was posted. True when the loop is over; *answered tells how it ended.
  bool Round(result_t waited, bool* answered) noexcept;

  types::byte_vector_t& m_reply;
  detail::Event m_event;
  result_t m_status;
  bool m_completed = false;
  IRunnable* m_posted = nullptr;  // one reference held
  sync::RecursiveMutex m_mutex;
};

class AsyncRequest final : public PendingRequest {
 public:
  // Holds one reference of callback; queue is the connection's and not owned.
  AsyncRequest(std::uint64_t callNumber, IIncomingQueue* queue, IAsyncConnectionCallback* callback) noexcept;
  ~AsyncRequest() override;

  // Pushes the answer, as an incoming asynchronous result, into the incoming queue; then
  // leaves the list and deletes itself. When the result cannot be made or queued: false,
  // and the request stays.
  bool Complete(result_t status, types::byte_vector_t& reply) noexcept override;
  // No thread waits for an asynchronous request.
  bool Post(IRunnable*) noexcept override { return false; }

  bool OwnedByList() const noexcept override { return true; }
  // The connection closed and the answer could not be queued: the callback is told on
  // the closing thread instead; then the request deletes itself.
  void Abandon(result_t status) noexcept override;

 private:
  IIncomingQueue* m_queue;
  IAsyncConnectionCallback* m_callback;  // one reference held
};

}  // namespace oxa::remoting
