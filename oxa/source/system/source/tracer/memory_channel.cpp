#include "memory_channel.h"

#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

#include "oxa/system/sync/lock_traits.h"

namespace oxa::tracer {

namespace {

constexpr std::uint32_t kAddressBytes = 8;
constexpr std::uint32_t kMarkerOffset = 8;
constexpr std::uint32_t kMarkerLength = 48;
constexpr std::uint32_t kSignatureOffset = 60;
constexpr std::uint32_t kSignatureLength = 4;
constexpr unsigned char kMask = 0x5a;

// The module's one copy of the marker text and the four trailing bytes. It is kept
// masked from the first header on, so that a search of the process memory for the marker
// finds channel buffers only.
char g_marker[] = "This is memory trace (oxa::trace::MemoryChannel)\xD3\xE2\x97\xFC";
static_assert(sizeof(g_marker) == kMarkerLength + kSignatureLength + 1, "marker and signature");
std::once_flag g_markerMasked;

void MaskMarker() noexcept {
  for (std::size_t i = 0; i < kMarkerLength + kSignatureLength; ++i) g_marker[i] ^= static_cast<char>(kMask);
}

// The marker bytes unmasked into out (marker text, then the signature).
void CopyMarker(char* out) noexcept {
  std::call_once(g_markerMasked, MaskMarker);
  for (std::size_t i = 0; i < kMarkerLength + kSignatureLength; ++i)
    out[i] = static_cast<char>(g_marker[i] ^ static_cast<char>(kMask));
}

constexpr char kEndMarker[] = "End of trace";  // written with its terminating zero

std::uint64_t RangeLength(const types::range_t<const char*>& range) noexcept {
  return range.first && range.last > range.first ? static_cast<std::uint64_t>(range.last - range.first) : 0;
}

void CopyRange(char*& out, const types::range_t<const char*>& range) noexcept {
  const std::uint64_t n = RangeLength(range);
  if (n) std::memcpy(out, range.first, static_cast<std::size_t>(n));
  out += n;
}

}  // namespace

MemoryChannel::MemoryChannel(IServiceLocator* locator) : ObjectRootEx(locator) {
  m_buffer.resize(kHeaderSize + kDefaultSize);  // new bytes are zero
  m_dataArea.store(DataArea());
  WriteHeader();
  WriteEndMarker();
}

void MemoryChannel::WriteHeader() noexcept {
  char* header = m_buffer.data();
  std::memset(header, 0, kHeaderSize);
  const std::uint64_t address = reinterpret_cast<std::uintptr_t>(this);
  for (std::uint32_t i = 0; i < kAddressBytes; ++i) header[i] = static_cast<char>((address >> (8 * i)) & 0xff);
  char marker[kMarkerLength + kSignatureLength];
  CopyMarker(marker);
  std::memcpy(header + kMarkerOffset, marker, kMarkerLength);
  std::memcpy(header + kSignatureOffset, marker + kMarkerLength, kSignatureLength);
}

void MemoryChannel::WriteEndMarker() noexcept {
  const std::uint32_t room = m_size.load(std::memory_order_relaxed) - m_position;
  const std::uint32_t n = room < sizeof(kEndMarker) ? room : static_cast<std::uint32_t>(sizeof(kEndMarker));
  if (n) std::memcpy(DataArea() + m_position, kEndMarker, n);
}

void MemoryChannel::KeepNewest(std::uint32_t keep, std::uint32_t end) noexcept {
  char* data = DataArea();
  std::memmove(data, data + (m_position - keep), keep);
  m_position = keep;
  std::memset(data + keep, 0, end - keep);
}

result_t MemoryChannel::Write(const TraceRecord* record) {
  if (!record) return eInvalidArgument;
  sync::ScopedLock guard(m_lock.native());
  const std::uint32_t size = m_size.load(std::memory_order_relaxed);
  const std::uint64_t needed = RangeLength(record->prefix) + RangeLength(record->text) + 1;
  if (needed > size / 2) return eBufferTooSmall;
  if (m_position + needed > size) KeepNewest(size / 2, size);

  char* out = DataArea() + m_position;
  CopyRange(out, record->prefix);
  CopyRange(out, record->text);
  *out = '\n';
  m_position += static_cast<std::uint32_t>(needed);
  WriteEndMarker();
  return sOk;
}

result_t MemoryChannel::SetBufferSize(std::uint32_t size) {
  sync::ScopedLock guard(m_lock.native());
  if (size == m_size.load(std::memory_order_relaxed)) return sOk;
  const std::uint64_t total = std::uint64_t{size} + kHeaderSize;
  if (total > types::vector_t<char>::max_size()) return eOutOfMemory;

  std::memset(m_buffer.data(), 0, kHeaderSize);
  if (m_buffer.capacity() < total) {
    try {
      m_buffer.reserve(static_cast<std::uint32_t>(total));
    } catch (const std::bad_alloc&) {
      WriteHeader();
      return eOutOfMemory;
    } catch (const std::length_error&) {
      WriteHeader();
      return eOutOfMemory;
    }
    m_dataArea.store(DataArea());
  }
  if (size < m_position) KeepNewest(size / 2, size);
  m_buffer.resize(static_cast<std::uint32_t>(total));  // within the capacity: cannot fail
  m_size.store(size, std::memory_order_relaxed);
  WriteHeader();
  WriteEndMarker();
  return sOk;
}

result_t MemoryChannel::GetBufferSize(std::uint32_t* size) {
  if (!size) return eInvalidArgument;
  *size = m_size.load(std::memory_order_relaxed);
  return sOk;
}

result_t MemoryChannel::GetBuffer(char** buffer) {
  if (!buffer) return eInvalidArgument;
  *buffer = m_dataArea.load();
  return sOk;
}

}  // namespace oxa::tracer
