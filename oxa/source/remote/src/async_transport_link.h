// The async transport member of a remoting connection, made an object of its own so that
// the results of the connection's asynchronous calls can reach the transport safely.
//
// A result asks its transport to cancel its call when it is cancelled or goes, and the
// caller may keep a result after the connection has closed and let its transport go.
// Results therefore hold the link, counted, and the link holds the transport only while
// the connection is attached: the connection empties it when it disconnects or goes, after
// which a cancel finds no call (0x80020224) and a send 0x80020223.
#pragma once

#include <cstdint>

#include "oxa/remoting/async_result.h"
#include "oxa/remoting/guarded_reference.h"
#include "oxa/remoting/iasync_connection.h"
#include "oxa/rtl/object.h"

namespace oxa::remoting {

class AsyncTransportLink : public IAsyncConnection, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IAsyncConnection>;

  // The member's Install: 0x8000006a when installed before, 0x80000040 when a transport
  // is held already.
  result_t Install(IAsyncConnection* transport) noexcept { return m_transport.Install(transport); }
  // Lets the transport go; afterwards the link is empty for good.
  void Cut() noexcept { m_transport.Remove(); }
  // The transport with a reference for the caller, or empty.
  objptr_t<IAsyncConnection> Use() noexcept { return m_transport.Use(); }

  result_t SendAsync(std::uint64_t callNumber, const std::uint8_t* begin, const std::uint8_t* end,
                     AsyncCallEntryList* entries, IAsyncConnectionCallback* callback) override {
    auto transport = m_transport.Use();
    return transport ? transport->SendAsync(callNumber, begin, end, entries, callback) : eConnectionClosing;
  }
  result_t CancelAsync(std::uint64_t callNumber) override {
    auto transport = m_transport.Use();
    return transport ? transport->CancelAsync(callNumber) : eRemoteCallFailed;
  }

 private:
  GuardedReference<IAsyncConnection> m_transport;
};

using AsyncTransportLinkObject = Object<AsyncTransportLink, SimpleObjectFactory>;

namespace detail {
// Keeps the link of a result alive until after the result's own last cancel.
class LinkHold {
 protected:
  explicit LinkHold(IAsyncConnection* link) noexcept : m_link(link) {}
  objptr_t<IAsyncConnection> m_link;
};
}  // namespace detail

// The result of one asynchronous call of a connection: an AsyncResult whose transport is
// the connection's link, held by a base that goes after the result's destructor has asked
// it to cancel.
class LinkedAsyncResult : private detail::LinkHold, public AsyncResult {
 public:
  explicit LinkedAsyncResult(IAsyncConnection* link) noexcept : LinkHold(link) {}
  IAsyncConnection* Link() const noexcept { return m_link.get(); }
};

using LinkedAsyncResultObject = Object<LinkedAsyncResult, SimpleObjectFactory>;

}  // namespace oxa::remoting
