// An "UPDS" stream as it arrives from a stored file: the input is expanded whole, its
// bytes after the 12-byte header are expanded as a bare gzip member, and short inputs are
// written as a stream and read back. Any input must end in a result or a framework
// exception: no read or write outside the buffers, no room beyond what the header
// declares or the deflate data can expand to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "oxa/rtl/exception.h"
#include "updater/storage/src/updstream.h"

namespace {

constexpr std::uint64_t kMaxDeflateRatio = 1032;

void Expand(const std::uint8_t* data, std::size_t size) {
  storage::ByteVector output;
  storage::UpdsHeaderInfo info;
  try {
    storage::InflateUpds(data, data + size, output, info, nullptr);
  } catch (const oxa::Exception&) {
  }
  // Success or not, the room taken stays within the declared size and what the input
  // can expand to.
  if (output.capacity() > info.size || output.capacity() > size * kMaxDeflateRatio) std::abort();

  if (size > 12) {
    storage::ByteVector member;
    try {
      storage::InflateUpdsMember(data + 12, static_cast<std::uint32_t>(size - 12), member, nullptr);
    } catch (const oxa::Exception&) {
    }
    if (member.capacity() > (size - 12) * kMaxDeflateRatio) std::abort();
  }
}

void RoundTrip(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 4096) return;
  const storage::ByteVector input(data, data + size);
  storage::ByteVector stream;
  storage::UpdsHeaderInfo info;
  info.level = data[0] % 10;
  if (!storage::TryDeflateUPDS(input, stream, info)) std::abort();
  storage::ByteVector output;
  storage::InflateUpds(stream.data(), stream.data() + stream.size(), output, info, nullptr);
  if (!(output == input)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x100000) return 0;
  Expand(data, size);
  RoundTrip(data, size);
  return 0;
}
