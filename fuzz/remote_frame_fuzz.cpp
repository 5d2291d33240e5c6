// The frames of a remoting byte stream as a peer may send them: however the stream is cut
// into chunks, the reader routes the same frames with whole payloads of the announced
// length and reaches the same verdict; a frame refused by the routes (too short an error
// reply, protocol level or flow request) ends the stream at the same point.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "oxa/remoting/transport_frame.h"

namespace {

using namespace oxa::remoting;

struct Routed {
  FrameHeader header;
  std::vector<std::uint8_t> payload;
};

// Refuses what the transport endpoint refuses for its length; takes every other payload
// as a dispatched request does.
class CheckingSink : public FrameSink {
 public:
  bool OnFrame(const FrameHeader& header, oxa::types::byte_vector_t& payload) override {
    if (!IsFrameKind(header.kind)) __builtin_trap();
    if (payload.size() != header.length) __builtin_trap();
    frames.push_back({header, std::vector<std::uint8_t>(payload.begin(), payload.end())});
    switch (header.kind) {
      case kFrameErrorReply:
      case kFrameProtocolLevel:
        return payload.size() >= kFrameCodeSize;
      case kFrameFlowRequest:
        return payload.size() >= kFlowContextSize;
      default: {
        oxa::types::byte_vector_t taken;
        taken.swap(payload);
        return true;
      }
    }
  }
  std::vector<Routed> frames;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte chooses how the stream is cut: chunk lengths cycle from 1 up to it.
  const std::size_t cut = data[0] == 0 ? 1 : data[0];
  const std::uint8_t* stream = data + 1;
  const std::size_t n = size - 1;

  CheckingSink whole;
  FrameReader one(nullptr);
  const oxa::result_t r1 = one.Feed(stream, stream + n, whole);

  CheckingSink pieces;
  FrameReader many(nullptr);
  oxa::result_t r2 = oxa::sOk;
  std::size_t at = 0;
  for (std::size_t step = 1; at < n; step = step % cut + 1) {
    const std::size_t len = step < n - at ? step : n - at;
    r2 = many.Feed(stream + at, stream + at + len, pieces);
    at += len;
    if (r2 < 0) break;
  }

  if (r1 != r2) __builtin_trap();
  if (whole.frames.size() != pieces.frames.size()) __builtin_trap();
  for (std::size_t i = 0; i < whole.frames.size(); ++i) {
    if (!(whole.frames[i].header == pieces.frames[i].header)) __builtin_trap();
    if (whole.frames[i].payload != pieces.frames[i].payload) __builtin_trap();
  }
  return 0;
}
