// The frames of the remoting byte stream.
//
// Every message on the stream is a frame: a 16-byte header followed at once by `length`
// payload bytes; frames follow each other with no separator, padding or trailer. All
// integers are little-endian and the 64-bit call number is written low 32 bits first.
//
//   offset 0   kind        u32
//   offset 4   callNumber  u64
//   offset 12  length      u32   payload bytes after the header
//
// Kinds: 1 Request (a request payload under the sender's call number), 2 Reply (the reply
// bytes, under the number of the request answered), 3 Closing (the peer closes; never
// sent by this system), 4 ErrorReply (4 bytes: the signed result code of the failed
// request), 5 ProtocolLevel (4 bytes: the sender's level, call number 0), 6 FlowRequest
// (8 bytes of call-flow context, the number of the receiver's request on whose behalf this
// one is made, then a request payload; the length counts both). Kind 0 and kinds above 6
// are protocol errors.
#pragma once

#include <cstdint>

#include "oxa/iallocator.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/variant.h"

namespace oxa::remoting {

enum FrameKind : std::uint32_t {
  kFrameRequest = 1,
  kFrameReply = 2,
  kFrameClosing = 3,
  kFrameErrorReply = 4,
  kFrameProtocolLevel = 5,
  kFrameFlowRequest = 6,
};

inline constexpr std::uint32_t kFrameHeaderSize = 16;
// The call-flow context in front of the request payload of a FlowRequest frame.
inline constexpr std::uint32_t kFlowContextSize = 8;
// The payload of ErrorReply and ProtocolLevel frames.
inline constexpr std::uint32_t kFrameCodeSize = 4;
// The protocol level that this system announces; from level 2 on a peer takes call-flow
// context.
inline constexpr std::uint32_t kOwnProtocolLevel = 2;

struct FrameHeader {
  std::uint32_t kind = 0;
  std::uint64_t callNumber = 0;
  std::uint32_t length = 0;

  friend bool operator==(const FrameHeader&, const FrameHeader&) = default;
};

// Kinds 1 to 6.
constexpr bool IsFrameKind(std::uint32_t kind) noexcept { return kind >= kFrameRequest && kind <= kFrameFlowRequest; }

void EncodeFrameHeader(const FrameHeader& header, std::uint8_t* out) noexcept;
FrameHeader DecodeFrameHeader(const std::uint8_t* in) noexcept;

// Receives the frames that a FrameReader reassembles.
class FrameSink {
 public:
  // One complete frame. The sink may take the payload by exchanging vectors; whatever is
  // left is emptied afterwards. Returns whether the frame was handled: a frame that was
  // not ends the stream as a protocol error.
  virtual bool OnFrame(const FrameHeader& header, types::byte_vector_t& payload) = 0;

 protected:
  ~FrameSink() = default;
};

// Reassembles frames from the chunks of a byte stream, in any split: a frame is routed
// exactly once, after its last byte, and a chunk may end inside a header or a payload.
//
// The payload buffer is sized to the announced length at once for frames up to
// kPayloadReserveLimit bytes; a longer frame's buffer grows with the bytes that actually
// arrive, so that a header alone cannot make the receiver commit gigabytes.
class FrameReader {
 public:
  static constexpr std::uint32_t kPayloadReserveLimit = 1u << 20;

  // Payloads take their memory from allocator (null: the C heap).
  explicit FrameReader(IAllocator* allocator) noexcept : m_payload(allocator) {}
  FrameReader(const FrameReader&) = delete;
  FrameReader& operator=(const FrameReader&) = delete;

  // Consumes the chunk [begin, end), handing every frame completed in it to sink. 0 when
  // every byte was taken; 0x8000004b for a header of kind 0 or above 6 (as soon as the
  // header is complete) and for a frame that the sink did not handle; 0x80000041 when the
  // payload buffer cannot grow. After a failure the stream is unusable.
  result_t Feed(const std::uint8_t* begin, const std::uint8_t* end, FrameSink& sink) noexcept;

  // Back to the start of a frame: header and payload counts 0, payload emptied.
  void Reset() noexcept;

  // Bytes of the current frame's header and payload received so far.
  std::uint32_t HeaderCount() const noexcept { return m_headerCount; }
  std::uint32_t PayloadCount() const noexcept { return m_payloadCount; }

 private:
  // Accounts n bytes just copied; routes a completed frame.
  result_t Progress(std::uint32_t n, FrameSink& sink) noexcept;
  result_t Route(FrameSink& sink) noexcept;

  std::uint8_t m_header[kFrameHeaderSize] = {};
  std::uint32_t m_headerCount = 0;
  FrameHeader m_current;
  types::byte_vector_t m_payload;
  std::uint32_t m_payloadCount = 0;
};

}  // namespace oxa::remoting
