// Request payloads of a remoting peer: whatever the parser accepts lies inside the input
// and is what the builders write for the same request; a status-and-handle reply is read
// only when it is whole.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "oxa/remoting/call_messages.h"

namespace {

using namespace oxa::remoting;

void CheckRequest(const std::uint8_t* data, std::uint32_t size) {
  RemoteRequest request;
  const oxa::result_t r = ParseRequest(data, size, &request);
  if (r < 0) return;
  if (request.kind == kReleaseRequestKind) {
    std::uint8_t built[kReleaseRequestSize];
    WriteReleaseRequest(built, request.handle, request.count);
    if (size < kReleaseRequestSize || std::memcmp(built, data, kReleaseRequestSize) != 0) __builtin_trap();
    return;
  }
  if (request.kind != kCallRequestKind) __builtin_trap();
  if (request.arguments != data + kCallRequestHeadSize) __builtin_trap();
  if (std::uint64_t(request.argumentsLength) + kCallRequestHeadSize != size) __builtin_trap();
  oxa::types::byte_vector_t built;
  if (BuildCallRequest(request.handle, request.methodId, request.arguments, request.argumentsLength, built) < 0)
    return;
  if (built.size() != size || std::memcmp(built.data(), data, size) != 0) __builtin_trap();
}

void CheckReply(const std::uint8_t* data, std::uint32_t size) {
  oxa::result_t status = 0;
  std::uint64_t handle = 0;
  const bool read = ReadStatusHandleReply(data, size, &status, &handle);
  if (read != (size >= kStatusHandleReplySize)) __builtin_trap();
  if (!read) return;
  oxa::types::byte_vector_t again;
  if (WriteStatusHandleReply(again, status, handle) < 0) return;
  if (std::memcmp(again.data(), data, kStatusHandleReplySize) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xffffffffu) return 0;
  const auto n = static_cast<std::uint32_t>(size);
  CheckRequest(data, n);
  CheckReply(data, n);
  return 0;
}
