#include "transport_requests.h"

#include <utility>

#include "incoming_request.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::remoting {

// ---- SyncRequest -----------------------------------------------------------------------

SyncRequest::SyncRequest(std::uint64_t callNumber, types::byte_vector_t& reply) noexcept
    : PendingRequest(callNumber), m_reply(reply), m_status(m_event.Create(true)) {}

// Every wait takes what was posted before it ends; a request posted to a request that
// then went unwaited is let go here.
SyncRequest::~SyncRequest() {
  if (m_posted) m_posted->Release();
}

result_t SyncRequest::Status() noexcept {
  sync::ScopedLock guard(m_mutex.native());
  return m_status;
}

bool SyncRequest::Complete(result_t status, types::byte_vector_t& reply) noexcept {
  sync::ScopedLock guard(m_mutex.native());
  if (m_completed) return false;
  m_completed = true;
  m_reply.swap(reply);
  m_status = status;
  LeaveList();
  m_event.Set();
  return true;
}

bool SyncRequest::Post(IRunnable* runnable) noexcept {
  sync::ScopedLock guard(m_mutex.native());
  if (m_completed || m_posted) return false;
  runnable->AddRef();
  m_posted = runnable;
  m_event.Set();
  return true;
}

bool SyncRequest::Round(result_t waited, bool* answered) noexcept {
  IRunnable* posted = nullptr;
  bool over = false;
  {
    sync::ScopedLock guard(m_mutex.native());
    if (waited != sOk && !m_completed) {
      // Nothing came in time, or the wait failed: end the request here so that a late
      // answer is refused.
      m_completed = true;
      if (waited < 0) m_status = waited;
      *answered = false;
      over = true;
    } else {
      *answered = true;
      over = m_completed;
    }
    posted = std::exchange(m_posted, nullptr);
  }
  if (posted) {
    posted->Run(0);
    posted->Release();
  }
  return over;
}

bool SyncRequest::Wait() noexcept {
  bool answered = false;
  while (!Round(m_event.Wait(), &answered)) {
  }
  return answered;
}

bool SyncRequest::WaitFor(std::uint32_t milliseconds) noexcept {
  bool answered = false;
  // A wait of 0 milliseconds would only poll: wait at least 1.
  const std::uint32_t round = milliseconds == 0 ? 1 : milliseconds;
  while (!Round(m_event.Wait(round), &answered)) {
  }
  return answered;
}

// ---- AsyncRequest ----------------------------------------------------------------------

AsyncRequest::AsyncRequest(std::uint64_t callNumber, IIncomingQueue* queue, IAsyncConnectionCallback* callback) noexcept
    : PendingRequest(callNumber), m_queue(queue), m_callback(callback) {
  m_callback->AddRef();
}

AsyncRequest::~AsyncRequest() { m_callback->Release(); }

bool AsyncRequest::Complete(result_t status, types::byte_vector_t& reply) noexcept {
  IncomingAsyncResultObject* result = nullptr;
  if (IncomingAsyncResultObject::Create(nullptr, &result, m_callback, CallNumber(), status, reply) < 0) return false;
  const result_t pushed = m_queue->Push(result);
  result->Release();
  if (pushed < 0) return false;
  LeaveList();
  delete this;
  return true;
}

void AsyncRequest::Abandon(result_t status) noexcept {
  m_callback->OnReply(CallNumber(), status, nullptr, nullptr);
  delete this;
}

}  // namespace oxa::remoting
