#include "storage_helpers.h"

#include <cstring>

namespace oxa::services {

result_t CopyNameToBuffer(const char* name, std::size_t length, char* buffer, std::uint32_t* size) noexcept {
  if (!size) return eInvalidArgument;
  if (!buffer) {
    *size = static_cast<std::uint32_t>(length + 1);
    return sOk;
  }
  if (*size == 0) return sOk;
  if (*size < length + 1) return eBufferTooSmall;
  std::memcpy(buffer, name, length);
  buffer[length] = '\0';
  *size = static_cast<std::uint32_t>(length);
  return sOk;
}

result_t FormatWithFormatter(IStoredValueFormatter* formatter, const types::variant_t& value,
                             IAllocator* allocator, std::string& text) {
  constexpr std::uint32_t kFirstBuffer = 255;
  char first[kFirstBuffer];
  std::uint32_t size = kFirstBuffer;
  result_t r = formatter->Format(&value, first, &size);
  if (r == eBufferTooSmall) {
    if (!allocator || size == 0) return eFail;
    const std::uint32_t needed = size;
    char* buffer = static_cast<char*>(allocator->Allocate(needed));
    if (!buffer) return eFail;
    size = needed;
    r = formatter->Format(&value, buffer, &size);
    if (Succeeded(r) && size <= needed) {
      try {
        text.assign(buffer, size);
      } catch (...) {
        allocator->Free(buffer);
        throw;
      }
    }
    allocator->Free(buffer);
    if (Failed(r) || size > needed) return eFail;
    return sOk;
  }
  if (Failed(r) || size > kFirstBuffer) return eFail;
  text.assign(first, size);
  return sOk;
}

}  // namespace oxa::services
