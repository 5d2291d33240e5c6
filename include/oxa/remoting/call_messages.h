// The payloads that a remoting connection exchanges besides the marshalled arguments:
// the call request (one method of one exported object), the release request (references
// of an exported object given back) and the 12-byte status-and-handle reply with which
// the serving side answers the service call, a remote QueryInterface and a remote
// GetService.
//
// Every integer is little-endian and the fields follow each other without padding; a
// 64-bit handle is written low 32 bits first.
//
//   call request     kind 1 (u32) | handle (u64) | methodId (u16) | argumentsLength (u32) | arguments
//   release request  kind 2 (u32) | handle (u64) | count (u32)
//   status reply     status (i32) | handle (u64)
#pragma once

#include <cstdint>

#include "oxa/itracer.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/variant.h"

namespace oxa::remoting {

// Handle 0 names no object; handle 1 is the service handle of the peer's service locator.
inline constexpr std::uint64_t kNoHandle = 0;
inline constexpr std::uint64_t kServiceHandle = 1;
// The method of a service call that asks for the peer's service locator.
inline constexpr std::uint16_t kGetServiceLocatorMethod = 0;

inline constexpr std::uint32_t kCallRequestKind = 1;
inline constexpr std::uint32_t kReleaseRequestKind = 2;

inline constexpr std::uint32_t kRequestKindSize = 4;
inline constexpr std::uint32_t kCallRequestHeadSize = 18;
inline constexpr std::uint32_t kReleaseRequestSize = 16;
inline constexpr std::uint32_t kStatusHandleReplySize = 12;

// Little-endian fields.
inline void StoreLe16(std::uint8_t* p, std::uint16_t v) noexcept {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreLe32(std::uint8_t* p, std::uint32_t v) noexcept {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void StoreLe64(std::uint8_t* p, std::uint64_t v) noexcept {
  StoreLe32(p, static_cast<std::uint32_t>(v));
  StoreLe32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
inline std::uint16_t LoadLe16(const std::uint8_t* p) noexcept {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t LoadLe32(const std::uint8_t* p) noexcept {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint64_t LoadLe64(const std::uint8_t* p) noexcept {
  return std::uint64_t(LoadLe32(p)) | std::uint64_t(LoadLe32(p + 4)) << 32;
}

// A request payload as the serving side reads it. For a call request handle, methodId
// and the argument range are set; for a release request handle and count.
struct RemoteRequest {
  std::uint32_t kind = 0;
  std::uint64_t handle = 0;
  std::uint16_t methodId = 0;
  std::uint32_t count = 0;
  const std::uint8_t* arguments = nullptr;
  std::uint32_t argumentsLength = 0;
};

// Checks a request payload of size bytes, in this order: under 4 bytes 0x80020225; a
// release request under 16 bytes 0x80020225 (bytes beyond 16 are ignored); a kind other
// than 1 and 2 0x80020224; a call request under 18 bytes, or whose size is not
// 18 + argumentsLength, 0x80020225. On success *out describes the request (its argument
// range points into data). out->kind is set whenever the payload has its 4 kind bytes,
// also when a later check fails, so that a caller can count call requests it refuses.
result_t ParseRequest(const std::uint8_t* data, std::uint32_t size, RemoteRequest* out) noexcept;

// Whether a call request is a service call (handle 1: low word 1, high word 0).
inline bool IsServiceCall(const RemoteRequest& request) noexcept {
  return request.kind == kCallRequestKind && request.handle == kServiceHandle;
}

// The call request in one buffer of 18 + argumentsLength bytes (arguments may be null when
// the length is 0). 0x80000041 when the buffer cannot be had (a length that does not fit
// the 32-bit payload size included); out is emptied then.
result_t BuildCallRequest(std::uint64_t handle, std::uint16_t methodId, const void* arguments,
                          std::uint32_t argumentsLength, types::byte_vector_t& out) noexcept;

// The 18-byte head of a call request at out, for callers that place the arguments
// themselves.
void WriteCallRequestHead(std::uint8_t* out, std::uint64_t handle, std::uint16_t methodId,
                          std::uint32_t argumentsLength) noexcept;

// The 16-byte release request at out.
void WriteReleaseRequest(std::uint8_t* out, std::uint64_t handle, std::uint32_t count) noexcept;

// Makes reply exactly 12 bytes (cut, or zero-filled where it grows) and writes status and
// handle. 0x80000041 when the vector cannot grow; reply is unchanged then.
result_t WriteStatusHandleReply(types::byte_vector_t& reply, result_t status, std::uint64_t handle) noexcept;

// Reads status and handle from the first 12 bytes of a reply (further bytes are ignored);
// false when the reply is shorter.
bool ReadStatusHandleReply(const std::uint8_t* data, std::uint32_t size, result_t* status,
                           std::uint64_t* handle) noexcept;

// The calling side's reading of the service-locator reply, after the exchange of a call
// request to the service handle with method 0 ended with exchange and the reply bytes:
// - a failed exchange or a reply under 12 bytes: the level-300 trace "SendReceive failed
//   with err = <exchange>, reply size = <size>" and 0x80020224;
// - a negative status or handle 0: the level-800 trace "Server failed to get its service
//   locator" and the status when it is negative, else 0x80020224;
// - otherwise 0 and *handle, the handle under which the peer exported its locator.
result_t ReadServiceLocatorReply(result_t exchange, const std::uint8_t* data, std::uint32_t size, ITracer* tracer,
                                 std::uint64_t* handle) noexcept;

}  // namespace oxa::remoting
