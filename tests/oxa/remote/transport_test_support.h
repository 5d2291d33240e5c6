// Doubles and helpers of the transport tests: an endpoint that records what a pipe
// delivers, an acceptor that takes (or leaves) pending connections, a session that passes
// bytes through unchanged and counts its calls, and provider makers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "oxa/remoting/iconnection_endpoint.h"
#include "oxa/remoting/iconnection_info_provider.h"
#include "oxa/remoting/itransport_out_pipe.h"
#include "oxa/transport/endpoint_records.h"
#include "oxa/transport/ilistener.h"
#include "oxa/transport/isecure_transport.h"
#include "oxa/transport/itransport_provider.h"
#include "posix_socket.h"
#include "remoting_transport.h"
#include "support/counted.h"
#include "support/service_locator.h"

namespace oxa::transport::testing {

using remoting::ITransportOutPipe;

// A double owned by the test goes only once nobody holds it any more: a reactor thread may
// still be finishing a callback with a reference of its own.
template <class Double>
void AwaitLastRelease(Double& object) {
  for (int i = 0; i < 1000 && object.refs.load() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(object.refs.load(), 0) << "a reference to a test double outlives it";
}

// Records the bytes and the closes of one pipe. Answers refuseWith to OnData when set.
class RecordingEndpoint : public test::Counted<remoting::IConnectionEndpoint> {
 public:
  ~RecordingEndpoint() override { AwaitLastRelease(*this); }
  result_t OnData(const std::uint8_t* begin, const std::uint8_t* end) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    data.append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
    ++chunks;
    dataThread = std::this_thread::get_id();
    if (onData) onData();
    m_changed.notify_all();
    return refuseWith;
  }
  result_t OnClose(std::uint32_t reason) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    closes.push_back(reason);
    dataAtClose = data.size();
    if (onClose) onClose();
    m_changed.notify_all();
    return sOk;
  }

  // Waits (up to 10 s) until the predicate over this endpoint holds.
  bool WaitUntil(const std::function<bool(RecordingEndpoint&)>& predicate) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return predicate(*this); });
  }
  std::string Data() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return data;
  }
  std::vector<std::uint32_t> Closes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return closes;
  }

  std::string data;
  int chunks = 0;
  std::vector<std::uint32_t> closes;
  std::size_t dataAtClose = 0;
  std::thread::id dataThread;
  result_t refuseWith = sOk;
  // Run under the endpoint's lock.
  std::function<void()> onData;
  std::function<void()> onClose;

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
};

// Takes every pending connection through the provider (unless take is false) and keeps
// the pipes.
class TakingAcceptor : public test::Counted<IAcceptor> {
 public:
  ~TakingAcceptor() override {
    Clear();
    AwaitLastRelease(*this);
  }
  result_t OnAccept(const DescribedRef& token, IListener* listener, ITransportProvider* provider) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++calls;
    lastTypeId = token.typeId;
    if (!take) return sOk;
    objptr_t<ITransportOutPipe> pipe;
    lastResult = provider->CreateConnection(token, 0, pipe.receive_typed());
    if (lastResult >= 0) pipes.push_back(pipe);
    m_changed.notify_all();
    return lastResult;
  }

  // Waits (up to 10 s) for the n-th accepted pipe and returns it.
  objptr_t<ITransportOutPipe> WaitForPipe(std::size_t n = 1) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return pipes.size() >= n; })) return {};
    return pipes[n - 1];
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return pipes.size();
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    pipes.clear();
  }

  bool take = true;
  int calls = 0;
  std::uint32_t lastTypeId = 0;
  result_t lastResult = sOk;
  std::vector<objptr_t<ITransportOutPipe>> pipes;

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
};

// A session without cryptography: application data goes out unchanged, network input
// comes in unchanged. It records the sizes of the application data it is given.
class PassThroughSession : public test::Counted<ISecureSession> {
 public:
  result_t WriteNetworkIn(const types::range_t<const std::uint8_t*>& in) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_plain.append(reinterpret_cast<const char*>(in.first), in.size());
    return sOk;
  }
  result_t ReadNetworkOut(types::range_t<std::uint8_t*>* out) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    TakeInto(m_network, out);
    return sOk;
  }
  result_t DoHandshake() override {
    ++handshakes;
    return sOk;
  }
  result_t WriteApplicationData(const types::range_t<const std::uint8_t*>& data) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    writes.push_back(data.size());
    m_network.append(reinterpret_cast<const char*>(data.first), data.size());
    return sOk;
  }
  result_t ReadApplicationData(types::range_t<std::uint8_t*>* data) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_plain.empty()) {
      *data = {};
      return sSecureNeedMoreInput;
    }
    TakeInto(m_plain, data);
    return sOk;
  }
  result_t Shutdown() override {
    ++shutdowns;
    return sOk;
  }

  std::vector<std::size_t> writes;
  int handshakes = 0;
  int shutdowns = 0;

 private:
  // Moves as many bytes from the front of buffered as fit into out and ends out after them.
  static void TakeInto(std::string& buffered, types::range_t<std::uint8_t*>* out) {
    const std::size_t n = std::min(out->size(), buffered.size());
    std::copy(buffered.begin(), buffered.begin() + static_cast<std::ptrdiff_t>(n), out->first);
    buffered.erase(0, n);
    out->last = out->first + n;
  }

  std::mutex m_mutex;
  std::string m_plain;
  std::string m_network;
};

// A constructed provider of one of the three classes.
template <class ObjectT, class Interface>
objptr_t<Interface> MakeProvider(IServiceLocator* locator) {
  ObjectT* created = nullptr;
  EXPECT_EQ(ObjectT::Create(locator, &created), sOk);
  if (!created) return {};
  EXPECT_EQ(created->Construct(), sOk);
  objptr_t<Interface> provider(static_cast<Interface*>(created));
  created->Release();
  return provider;
}

inline objptr_t<IBlockingTransport> MakeBlocking(IServiceLocator* locator) {
  return MakeProvider<RemotingTransportBlockingObject, IBlockingTransport>(locator);
}
inline objptr_t<INonblockingTransport> MakeMultiThreaded(IServiceLocator* locator) {
  return MakeProvider<RemotingTransportMultiThreadedObject, INonblockingTransport>(locator);
}

// A loopback port of host ("127.0.0.1" or "::1") that was free a moment ago.
inline std::uint16_t FreePort(const std::string& host) {
  SocketAddress address;
  EXPECT_EQ(address.FromIp(host.data(), host.data() + host.size(), 0), sOk);
  PosixSocket probe;
  EXPECT_EQ(probe.Listen(address, 1), sOk);
  SocketAddress bound;
  EXPECT_EQ(probe.GetLocalAddress(&bound), sOk);
  char text[SocketAddress::kIpTextBufferSize];
  std::uint16_t port = 0;
  EXPECT_EQ(bound.ToIpText(text, &port), sOk);
  return port;
}

// Runs reactor cycles of a blocking provider until done() holds (at most 10 s).
inline bool PumpUntil(IBlockingTransport* provider, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (provider->ProcessEvents(20) < 0) return false;
  }
  return true;
}

// Runs reactor cycles until one delivers nothing (the wake-ups of the update signal count
// as events); true when that came within 50 cycles.
inline bool Settle(IBlockingTransport* provider) {
  for (int i = 0; i < 50; ++i)
    if (provider->ProcessEvents(20) == sFalse) return true;
  return false;
}

inline result_t SendText(ITransportOutPipe* pipe, const std::string& text) {
  const remoting::ByteRange range(reinterpret_cast<const std::uint8_t*>(text.data()),
                                  reinterpret_cast<const std::uint8_t*>(text.data()) + text.size());
  return pipe->Send(remoting::BufferList(&range, &range + 1));
}

template <class I>
objptr_t<I> Query(IObject* object) {
  objptr_t<I> out;
  EXPECT_EQ(object->QueryInterface(iid_of<I>, out.receive()), sOk);
  return out;
}

}  // namespace oxa::transport::testing
