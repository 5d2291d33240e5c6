// A squeezed container as it arrives from a file or an IO object: the input is unpacked
// whole, and also decoded as a bare payload into a buffer of a size taken from its first
// byte, so that the bit-stream decoder is reached without a valid checksum. Any input must
// end in a result: no read or write outside the buffers, no allocation beyond what the
// input can decode to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "packed_io/src/squeeze_decoder.h"
#include "packed_io/src/squeeze_format.h"
#include "packed_io/src/unpack_squeezed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x100000) return 0;
  packed_io::ByteVector input(data, data + size);
  packed_io::ByteVector output;
  const bool failed = packed_io::UnpackSqueezed(input, output, nullptr);
  if (input.size() > size) std::abort();
  if (!failed && output.size() > packed_io::MaxDecodedSize(static_cast<std::uint32_t>(size))) std::abort();

  if (size > 0) {
    std::vector<std::uint8_t> payload(data + 1, data + size);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(data[0]) * 16);
    std::uint32_t produced = 0;
    packed_io::DecodeSqueezedStream(payload.data(), static_cast<std::uint32_t>(payload.size()), out.data(),
                                    static_cast<std::uint32_t>(out.size()), &produced);
    if (produced > out.size()) std::abort();
  }
  return 0;
}
