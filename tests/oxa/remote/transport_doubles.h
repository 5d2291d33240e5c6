// Doubles of the transport tests: a receiver (the send-receive stub) that serves requests
// with a function the test gives and records the closes it hears of, a pipe that records
// every frame sent through it, an asynchronous callback that records its replies, the
// parsing of recorded bytes into frames, and a started transport connection over a pipe.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "oxa/isend_receive_stub2.h"
#include "oxa/remoting/iasync_connection_callback.h"
#include "oxa/remoting/itransport_out_pipe.h"
#include "oxa/remoting/sequence_generator.h"
#include "oxa/remoting/transport_frame.h"
#include "support/counted.h"
#include "transport_connection.h"

namespace oxa::remoting::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(const types::byte_vector_t& v) { return Bytes(v.begin(), v.end()); }
inline Bytes ToBytes(const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); }

inline Bytes Frame(std::uint32_t kind, std::uint64_t callNumber, const Bytes& payload) {
  Bytes out(kFrameHeaderSize);
  EncodeFrameHeader(FrameHeader{kind, callNumber, static_cast<std::uint32_t>(payload.size())}, out.data());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

inline Bytes Le32(std::uint32_t v) { return Bytes{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

inline Bytes Le64(std::uint64_t v) {
  Bytes out = Le32(static_cast<std::uint32_t>(v));
  Bytes high = Le32(static_cast<std::uint32_t>(v >> 32));
  out.insert(out.end(), high.begin(), high.end());
  return out;
}

struct SentFrame {
  FrameHeader header;
  Bytes payload;
};

// The frames in a byte stream (the stream must hold whole frames).
inline std::vector<SentFrame> ParseFrames(const Bytes& stream) {
  struct Sink : FrameSink {
    bool OnFrame(const FrameHeader& header, types::byte_vector_t& payload) override {
      frames.push_back({header, ToBytes(payload)});
      return true;
    }
    std::vector<SentFrame> frames;
  } sink;
  FrameReader reader(nullptr);
  reader.Feed(stream.data(), stream.data() + stream.size(), sink);
  return sink.frames;
}

class FakeReceiver : public test::Counted<ISendReceiveStub2> {
 public:
  using Serve = std::function<result_t(const std::uint8_t* data, std::uint32_t length, types::byte_vector_t& reply)>;

  result_t ProcessRequest(IObject* context, const std::uint8_t* data, std::uint32_t length,
                          types::byte_vector_t& reply) override {
    ++served;
    {
      std::lock_guard<std::mutex> lock(mutex);
      lastData = data;
      lastLength = length;
      lastContext = context;
    }
    if (!serve) {
      reply.assign(data, data + length);  // echo
      return sOk;
    }
    return serve(data, length, reply);
  }
  result_t ConnectionClosed(result_t reason) override {
    std::lock_guard<std::mutex> lock(mutex);
    closes.push_back(reason);
    return sOk;
  }
  std::vector<result_t> Closes() {
    std::lock_guard<std::mutex> lock(mutex);
    return closes;
  }

  Serve serve;
  std::atomic<int> served{0};
  std::mutex mutex;
  const std::uint8_t* lastData = nullptr;
  std::uint32_t lastLength = 0;
  IObject* lastContext = nullptr;
  std::vector<result_t> closes;
};

// Records every list of buffers sent, as one byte stream; can refuse sends.
class RecordingPipe : public test::Counted<ITransportOutPipe> {
 public:
  result_t Send(const BufferList& buffers) override {
    std::lock_guard<std::mutex> lock(mutex);
    ++sends;
    if (failSends) return sendFailure;
    for (const ByteRange& range : buffers) stream.insert(stream.end(), range.begin(), range.end());
    return sOk;
  }
  result_t SetEndpoint(IConnectionEndpoint* endpoint) override {
    std::lock_guard<std::mutex> lock(mutex);
    endpoints.push_back(endpoint);
    return setEndpointResult;
  }
  std::vector<SentFrame> Frames() {
    std::lock_guard<std::mutex> lock(mutex);
    return ParseFrames(stream);
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    stream.clear();
  }

  std::mutex mutex;
  Bytes stream;
  int sends = 0;
  bool failSends = false;
  result_t sendFailure = eConnectionClosing;
  result_t setEndpointResult = sOk;
  std::vector<IConnectionEndpoint*> endpoints;
};

class RecordingCallback : public test::Counted<IAsyncConnectionCallback> {
 public:
  struct Reply {
    std::uint64_t callNumber;
    result_t code;
    Bytes bytes;
  };
  result_t OnReply(std::uint64_t callNumber, result_t code, const std::uint8_t* begin, const std::uint8_t* end) override {
    std::lock_guard<std::mutex> lock(mutex);
    replies.push_back({callNumber, code, Bytes(begin, end)});
    return sOk;
  }
  std::vector<Reply> Replies() {
    std::lock_guard<std::mutex> lock(mutex);
    return replies;
  }
  std::mutex mutex;
  std::vector<Reply> replies;
};

// A transport connection over pipe, numbered as a remoting connection numbers it (first
// call 3), initialised with the given queue, time-out and call flow and started with
// receiver. *out receives its only reference; the first failure is returned.
inline result_t OpenTransportConnection(IServiceLocator* locator, ITransportOutPipe* pipe, ISendReceiveStub2* receiver,
                                        std::uint32_t threads, std::uint32_t timeoutMs, bool callFlow,
                                        TransportConnectionObject** out) {
  using GeneratorObject = Object<SequenceGenerator, SimpleObjectFactory>;
  TransportConnectionObject* connection = nullptr;
  result_t r = CreateTransportConnection(locator, &connection);
  if (r < 0) return r;
  GeneratorObject* generator = nullptr;
  r = GeneratorObject::Create(nullptr, &generator);
  if (r >= 0) {
    generator->SetCounter(2, 0);
    connection->SetSequenceGenerator(generator);
    generator->Release();
    r = connection->Init(pipe, nullptr, threads, 10000, timeoutMs, callFlow);
  }
  if (r >= 0) r = connection->Start(receiver);
  if (r < 0) {
    connection->Release();
    return r;
  }
  *out = connection;
  return sOk;
}

}  // namespace oxa::remoting::testing
