// The receiving side of a transport connection fed with what a peer may send: a connection
// over a pipe that records what it sends back, with a direct queue, an echoing receiver
// and three asynchronous requests pending. Whatever arrives, every answer sent is a whole
// frame of a kind this side sends, each asynchronous request hears exactly one outcome
// (its reply, or the close), and nothing is left referenced once the connection is gone.
#include <cstddef>
#include <cstdint>
#include <map>

#include "support/service_locator.h"
#include "transport_doubles.h"

namespace {

using namespace oxa::remoting;

oxa::test::ServiceLocator& Locator() {
  static oxa::test::ServiceLocator* locator = [] {
    auto* l = new oxa::test::ServiceLocator;
    l->tracer.refuseAll = true;
    return l;
  }();
  return *locator;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool callFlow = data[0] & 1;
  const std::size_t chunk = 1 + data[1] % 64;
  data += 2;
  size -= 2;

  testing::RecordingPipe pipe;
  testing::FakeReceiver receiver;
  testing::RecordingCallback callback;
  receiver.serve = [](const std::uint8_t* bytes, std::uint32_t n, oxa::types::byte_vector_t& reply) {
    if (n > 0 && bytes[0] == 0xEE) return oxa::eAccessDenied;
    reply.assign(bytes, bytes + n);
    return oxa::sOk;
  };
  {
    TransportConnectionObject* connection = nullptr;
    if (testing::OpenTransportConnection(&Locator(), &pipe, &receiver, 1, 0, callFlow, &connection) < 0)
      __builtin_trap();
    const std::uint8_t request[] = {1, 0, 0, 0};
    for (std::uint64_t n = 1; n <= 3; ++n)
      if (connection->SendAsync(n, request, request + sizeof request, nullptr, &callback) < 0) __builtin_trap();

    oxa::remoting::IConnectionEndpoint* endpoint = pipe.endpoints.back();
    for (std::size_t at = 0; at < size; at += chunk) {
      const std::size_t n = chunk < size - at ? chunk : size - at;
      if (endpoint->OnData(data + at, data + at + n) < 0) {
        // The pipe closes a stream that was refused.
        endpoint->OnClose(2);
        break;
      }
    }
    connection->Close();
    connection->Release();
  }

  // Every asynchronous request heard exactly one outcome.
  std::map<std::uint64_t, int> outcomes;
  for (const auto& reply : callback.Replies()) ++outcomes[reply.callNumber];
  for (std::uint64_t n = 1; n <= 3; ++n)
    if (outcomes[n] != 1) __builtin_trap();
  if (outcomes.size() != 3) __builtin_trap();
  if (callback.refs.load() != 0 || receiver.refs.load() != 0 || pipe.refs.load() != 0) __builtin_trap();

  // What was sent parses into whole frames of the kinds this side sends.
  std::size_t total = 0;
  for (const auto& frame : pipe.Frames()) {
    if (frame.header.kind != kFrameRequest && frame.header.kind != kFrameReply &&
        frame.header.kind != kFrameErrorReply && frame.header.kind != kFrameProtocolLevel)
      __builtin_trap();
    if (frame.header.kind == kFrameErrorReply && frame.payload.size() != kFrameCodeSize) __builtin_trap();
    total += kFrameHeaderSize + frame.payload.size();
  }
  if (total != pipe.stream.size()) __builtin_trap();
  return 0;
}
