// Trace lines of the memory cache: pieces written one after another with nothing between
// them. Addresses are written as "0x" and lower-case hexadecimal digits, numbers in
// decimal, and codes wrapped in HexCode as bare lower-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <ios>

#include "oxa/itracer.h"
#include "oxa/rtl/trace_stream.h"

namespace oxa::detail {

struct HexCode {
  result_t code;
};

inline TraceStream& operator<<(TraceStream& s, HexCode code) noexcept {
  return s << std::hex << static_cast<std::uint32_t>(code.code) << std::dec;
}

// Writes one line at level; a null tracer or a refused level writes nothing.
template <class... Pieces>
void CacheTrace(ITracer* tracer, ITracer::TraceLevel level, const Pieces&... pieces) noexcept {
  if (!tracer) return;
  char* buffer = nullptr;
  if (tracer->CreateMessage(level, &buffer, 512) != 0 || !buffer) return;
  TraceStream s(tracer, buffer, 512);
  ((s << pieces), ...);
  s.Commit();
}

}  // namespace oxa::detail
