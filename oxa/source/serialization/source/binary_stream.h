// The byte-level pieces of the binary stream: the growing write buffer, the read cursor
// with its current region, and base-128 integers.
#pragma once

#include <cstdint>
#include <cstring>

#include "oxa/iallocator.h"
#include "oxa/rtl/result_codes.h"

namespace oxa::services {

// The output of one write call.
struct BinaryWriteBuffer {
  std::uint8_t* data = nullptr;
  std::uint32_t capacity = 0;
  // Bytes produced so far; also the write position.
  std::uint32_t length = 0;
  IAllocator* allocator = nullptr;
  // data came from the caller and is never freed here.
  bool callerOwned = false;
  // When the buffer cannot grow: go on counting without storing.
  bool sizeOnlyAllowed = false;
  // Counting without storing has begun.
  bool overflowed = false;
  // data was allocated by this call.
  bool allocated = false;

  // Makes room for count more bytes at the end; false with *error set when it cannot.
  bool Grow(std::uint32_t count, result_t* error) noexcept {
    const std::uint64_t needed = std::uint64_t(length) + count;
    if (needed > 0xffffffffu) {
      *error = eOutOfMemory;
      return false;
    }
    if (overflowed) {
      capacity = static_cast<std::uint32_t>(needed);
      return true;
    }
    if (needed <= capacity) return true;
    std::uint64_t grown = std::uint64_t(capacity) + capacity / 2;
    if (grown < needed + 1) grown = needed + 1;
    if (grown > 0xffffffffu) grown = 0xffffffffu;
    if (allocator) {
      std::uint8_t* p = static_cast<std::uint8_t*>(allocator->Allocate(static_cast<std::uint32_t>(grown)));
      if (!p) {
        *error = eOutOfMemory;
        return false;
      }
      if (length) std::memcpy(p, data, length);
      if (data && !callerOwned) allocator->Free(data);
      callerOwned = false;
      allocated = true;
      data = p;
      capacity = static_cast<std::uint32_t>(grown);
      return true;
    }
    if (sizeOnlyAllowed) {
      overflowed = true;
      capacity = static_cast<std::uint32_t>(grown);
      return true;
    }
    *error = eBufferTooSmall;
    return false;
  }

  result_t Append(const void* bytes, std::uint32_t count) noexcept {
    if (count == 0) return sOk;
    result_t error = sOk;
    if (!Grow(count, &error)) return error;
    if (!overflowed) std::memcpy(data + length, bytes, count);
    length += count;
    return sOk;
  }

  result_t AppendByte(std::uint8_t b) noexcept { return Append(&b, 1); }

  // Overwrites bytes already produced (length prefixes); nothing while only counting.
  void Patch(std::uint32_t position, const void* bytes, std::uint32_t count) noexcept {
    if (!overflowed && data && position + count <= length) std::memcpy(data + position, bytes, count);
  }
};

// The input of one read call.
struct BinaryReadCursor {
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  // End of the current region.
  std::uint32_t end = 0;
  std::uint32_t position = 0;

  std::uint32_t Remaining() const noexcept { return position < end ? end - position : 0; }
};

// Base-128 groups of an unsigned value, most significant first; returns the byte count.
inline std::uint32_t EncodeBase128(std::uint64_t value, std::uint8_t out[10]) noexcept {
  std::uint8_t groups[10];
  std::uint32_t n = 0;
  do {
    groups[n++] = static_cast<std::uint8_t>(value & 0x7f);
    value >>= 7;
  } while (value != 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t g = groups[n - 1 - i];
    out[i] = static_cast<std::uint8_t>(i + 1 < n ? (g | 0x80) : g);
  }
  return n;
}

inline result_t WriteBase128(BinaryWriteBuffer& out, std::uint64_t value) noexcept {
  std::uint8_t bytes[10];
  return out.Append(bytes, EncodeBase128(value, bytes));
}

// Reads a base-128 value of at most maxBytes bytes within the cursor's region.
// Region ends before the first byte: 0x80000062; after some: 0x8000005c; too long: 0x8000004b.
inline result_t ReadBase128(BinaryReadCursor& in, std::uint32_t maxBytes, std::uint64_t* value) noexcept {
  std::uint64_t v = 0;
  for (std::uint32_t i = 0;; ++i) {
    if (i == maxBytes) return eFail;
    if (in.position >= in.end) return i == 0 ? eOutOfSpace : eInvalidSize;
    const std::uint8_t b = in.data[in.position++];
    v = (v << 7) | (b & 0x7f);
    if (!(b & 0x80)) break;
  }
  *value = v;
  return sOk;
}

inline result_t ReadBase128U32(BinaryReadCursor& in, std::uint32_t* value) noexcept {
  std::uint64_t v = 0;
  const result_t r = ReadBase128(in, 5, &v);
  if (r >= 0) *value = static_cast<std::uint32_t>(v);
  return r;
}

inline result_t ReadBase128U64(BinaryReadCursor& in, std::uint64_t* value) noexcept {
  return ReadBase128(in, 10, value);
}

// Reads count bytes; none left: 0x80000062, fewer than count: 0x8000005c.
inline result_t ReadFixed(BinaryReadCursor& in, void* out, std::uint32_t count) noexcept {
  const std::uint32_t left = in.Remaining();
  if (left < count) return left == 0 ? eOutOfSpace : eInvalidSize;
  std::memcpy(out, in.data + in.position, count);
  in.position += count;
  return sOk;
}

}  // namespace oxa::services
