// The requests of a transport connection that wait for an answer, kept in its endpoint's
// pending list in registration order and matched to replies by call number.
//
// Complete and Post run under the endpoint's list mutex and do only short work: flags, a
// vector exchange, a signal, a queue push.
#pragma once

#include <cstdint>

#include "oxa/irunnable.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/variant.h"
#include "threadpool/intrusive_list.h"

namespace oxa::remoting {

struct PendingRequest_tag {};
class PendingRequest;
using PendingList = threadpool::IntrusiveList<PendingRequest, PendingRequest_tag>;

class PendingRequest : public threadpool::ListHook<PendingRequest_tag> {
 public:
  explicit PendingRequest(std::uint64_t callNumber) noexcept : m_callNumber(callNumber) {}
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  std::uint64_t CallNumber() const noexcept { return m_callNumber; }

  // Delivers the answer. A request that accepts takes the reply bytes (by exchanging
  // vectors) and leaves the pending list; one that refuses changes nothing.
  virtual bool Complete(result_t status, types::byte_vector_t& reply) noexcept = 0;
  // Asks the request to run an incoming nested request on its waiting thread.
  virtual bool Post(IRunnable* runnable) noexcept = 0;
  // A request that the list owns (it lives on the heap and nobody else frees it): when
  // the connection closes and it refuses the completion, the close takes it out of the
  // list and calls Abandon with the list mutex released. Requests on a sender's stack
  // answer false and are left to their sender.
  virtual bool OwnedByList() const noexcept { return false; }
  virtual void Abandon(result_t) noexcept {}

  // Called by the endpoint under its list mutex.
  void Link(PendingList* list) noexcept {
    m_list = list;
    list->push_back(this);
  }
  // Leaves the list when still in it; under the list mutex.
  void LeaveList() noexcept {
    if (linked() && m_list) m_list->erase(this);
  }

 protected:
  virtual ~PendingRequest() = default;

 private:
  const std::uint64_t m_callNumber;
  PendingList* m_list = nullptr;
};

}  // namespace oxa::remoting
