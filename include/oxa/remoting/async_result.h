// The result of one asynchronous remote call.
//
// A remoting connection creates one for every call that it issues asynchronously, as
// Object<AsyncResult, SimpleObjectFactory>, and runs Init before it shares it. The result
// makes sure that the issuer's handler hears of the call exactly once: with the reply when
// the transport completes the call, or with 0x80000051 (operation cancelled) when the call
// is cancelled or the result goes first. Every report first sets the completed flag under
// the result's mutex and reports only when the flag was clear; the handler is called with
// the mutex released.
//
// The transport is not counted: the connection keeps its transport alive while results
// that name it exist. While a call is pending the transport holds a reference to the
// result's callback face, so the result cannot go before the call has ended.
#pragma once

#include <cstdint>

#include "oxa/remoting/async_call_record.h"
#include "oxa/remoting/iasync_connection.h"
#include "oxa/remoting/iasync_connection_callback.h"
#include "oxa/remoting/iasync_remote_result.h"
#include "oxa/remoting/iasync_result_handler.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/system/sync/lock_traits.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace oxa::remoting {

class AsyncResult : public IAsyncRemoteResult,
                    public IAsyncConnectionCallback,
                    public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IAsyncRemoteResult, IAsyncConnectionCallback>;

  // Nothing set: call number and words 0, no entries, no transport, no handler.
  AsyncResult() = default;
  AsyncResult(const AsyncResult&) = delete;
  AsyncResult& operator=(const AsyncResult&) = delete;

  // A result that never completed reports 0x80000051 to its handler here, before the
  // handler is released. The transport is asked to cancel the call in any case.
  ~AsyncResult() {
    Cancel();
    if (m_handler) m_handler->Release();
  }

  // Stores the call's identity, handler and transport and clears the completed flag. The
  // new handler gains its reference before the old one is released, so giving the same
  // handler again is safe. 0, or 0x80000046 without a transport (every field is stored
  // all the same). Takes no lock: it runs before the result is shared.
  result_t Init(std::uint32_t contextWord1, std::uint32_t contextWord2, std::uint32_t handleLow,
                std::uint32_t handleHigh, std::uint16_t methodId, std::uint64_t callNumber,
                IAsyncResultHandler* handler, IAsyncConnection* transport) noexcept {
    m_record.callNumber = callNumber;
    m_record.contextWord1 = contextWord1;
    m_record.contextWord2 = contextWord2;
    m_record.transport = transport;
    m_completed = false;
    if (handler) handler->AddRef();
    if (m_handler) m_handler->Release();
    m_handler = handler;
    m_handleLow = handleLow;
    m_handleHigh = handleHigh;
    m_methodId = methodId;
    return transport ? sOk : eInvalidArgument;
  }

  // IAsyncRemoteResult
  result_t GetCallRecord(const AsyncCallRecord** record) override {
    if (!record) return eInvalidArgument;
    *record = &m_record;
    return sOk;
  }

  // The transport is asked first, and the flag looked at only afterwards: a completion
  // that the transport's cancel runs at once on this thread has set the flag by then.
  result_t Cancel() override {
    if (m_record.transport) m_record.transport->CancelAsync(m_record.callNumber);
    if (!TakeCompletion()) return eInvalidState;
    Report(eCancelled, nullptr, nullptr);
    return sOk;
  }

  result_t Complete(std::uint64_t callNumber, result_t code, const std::uint8_t* begin,
                    const std::uint8_t* end) override {
    return OnReply(callNumber, code, begin, end);
  }

  // IAsyncConnectionCallback. The call number is not compared with the result's own.
  result_t OnReply(std::uint64_t, result_t code, const std::uint8_t* begin, const std::uint8_t* end) override {
    if (!TakeCompletion()) return eInvalidState;
    Report(code, begin, end);
    return sOk;
  }

 private:
  // Sets the completed flag; true when this call set it.
  bool TakeCompletion() {
    sync::ScopedLock guard(m_lock.native());
    const bool first = !m_completed;
    m_completed = true;
    return first;
  }

  void Report(result_t code, const std::uint8_t* begin, const std::uint8_t* end) {
    if (m_handler) m_handler->OnCompleted(m_handleLow, m_handleHigh, m_methodId, code, begin, end, &m_record);
  }

  AsyncCallRecord m_record;
  sync::RecursiveMutex m_lock;
  bool m_completed = false;
  IAsyncResultHandler* m_handler = nullptr;  // one reference held
  std::uint32_t m_handleLow = 0;
  std::uint32_t m_handleHigh = 0;
  std::uint16_t m_methodId = 0;
};

}  // namespace oxa::remoting
