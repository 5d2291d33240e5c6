#include "oxa/remoting/call_messages.h"

#include <cstring>

#include "remote_trace.h"

namespace oxa::remoting {

namespace {

// Offsets within a call request and a release request.
constexpr std::uint32_t kHandleOffset = 4;
constexpr std::uint32_t kMethodOffset = 12;
constexpr std::uint32_t kLengthOffset = 14;
constexpr std::uint32_t kCountOffset = 12;

}  // namespace

result_t ParseRequest(const std::uint8_t* data, std::uint32_t size, RemoteRequest* out) noexcept {
  *out = RemoteRequest{};
  if (size < kRequestKindSize || !data) return eRemoteBadRequest;
  out->kind = LoadLe32(data);
  if (out->kind == kReleaseRequestKind) {
    if (size < kReleaseRequestSize) return eRemoteBadRequest;
    out->handle = LoadLe64(data + kHandleOffset);
    out->count = LoadLe32(data + kCountOffset);
    return sOk;
  }
  if (out->kind != kCallRequestKind) return eRemoteCallFailed;
  if (size < kCallRequestHeadSize) return eRemoteBadRequest;
  const std::uint32_t length = LoadLe32(data + kLengthOffset);
  // Compared in 64 bits: a length near 2^32 must not wrap around to a small total.
  if (std::uint64_t(size) != std::uint64_t(kCallRequestHeadSize) + length) return eRemoteBadRequest;
  out->handle = LoadLe64(data + kHandleOffset);
  out->methodId = LoadLe16(data + kMethodOffset);
  out->argumentsLength = length;
  out->arguments = data + kCallRequestHeadSize;
  return sOk;
}

void WriteCallRequestHead(std::uint8_t* out, std::uint64_t handle, std::uint16_t methodId,
                          std::uint32_t argumentsLength) noexcept {
  StoreLe32(out, kCallRequestKind);
  StoreLe64(out + kHandleOffset, handle);
  StoreLe16(out + kMethodOffset, methodId);
  StoreLe32(out + kLengthOffset, argumentsLength);
}

result_t BuildCallRequest(std::uint64_t handle, std::uint16_t methodId, const void* arguments,
                          std::uint32_t argumentsLength, types::byte_vector_t& out) noexcept {
  out.clear();
  if (argumentsLength > 0xffffffffu - kCallRequestHeadSize) return eOutOfMemory;
  if (argumentsLength != 0 && !arguments) return eInvalidArgument;
  try {
    out.resize(kCallRequestHeadSize + argumentsLength);
  } catch (...) {
    out.clear();
    return eOutOfMemory;
  }
  WriteCallRequestHead(out.data(), handle, methodId, argumentsLength);
  if (argumentsLength != 0) std::memcpy(out.data() + kCallRequestHeadSize, arguments, argumentsLength);
  return sOk;
}

void WriteReleaseRequest(std::uint8_t* out, std::uint64_t handle, std::uint32_t count) noexcept {
  StoreLe32(out, kReleaseRequestKind);
  StoreLe64(out + kHandleOffset, handle);
  StoreLe32(out + kCountOffset, count);
}

result_t WriteStatusHandleReply(types::byte_vector_t& reply, result_t status, std::uint64_t handle) noexcept {
  try {
    reply.resize(kStatusHandleReplySize);
  } catch (...) {
    return eOutOfMemory;
  }
  StoreLe32(reply.data(), static_cast<std::uint32_t>(status));
  StoreLe64(reply.data() + 4, handle);
  return sOk;
}

bool ReadStatusHandleReply(const std::uint8_t* data, std::uint32_t size, result_t* status,
                           std::uint64_t* handle) noexcept {
  if (size < kStatusHandleReplySize || !data) return false;
  *status = static_cast<result_t>(LoadLe32(data));
  *handle = LoadLe64(data + 4);
  return true;
}

result_t ReadServiceLocatorReply(result_t exchange, const std::uint8_t* data, std::uint32_t size, ITracer* tracer,
                                 std::uint64_t* handle) noexcept {
  *handle = kNoHandle;
  result_t status = sOk;
  std::uint64_t exported = kNoHandle;
  if (exchange < 0 || !ReadStatusHandleReply(data, size, &status, &exported)) {
    RemoteTrace(tracer, ITracer::kError, "SendReceive failed with err = ", exchange, ", reply size = ", size);
    return eRemoteCallFailed;
  }
  if (status < 0 || exported == kNoHandle) {
    RemoteTrace(tracer, ITracer::kDebug, "Server failed to get its service locator");
    return status < 0 ? status : eRemoteCallFailed;
  }
  *handle = exported;
  return sOk;
}

}  // namespace oxa::remoting
