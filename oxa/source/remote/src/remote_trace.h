// One trace line of the remoting layer: written only when there is a tracer and it takes
// the level, built from its pieces in a 512-byte message buffer.
#pragma once

#include <cstdint>

#include "oxa/itracer.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/trace_stream.h"

namespace oxa::remoting {

inline constexpr std::uint32_t kTraceBufferSize = 512;

// A narrow framework string as its characters.
inline oxa::detail::TraceStream& operator<<(oxa::detail::TraceStream& s, const string8_t& text) noexcept {
  s.Insert("", 0, text.data(), text.size());
  return s;
}

// Appends the pieces in order (texts, numbers, addresses, stream manipulators).
template <class... Pieces>
void RemoteTrace(ITracer* tracer, ITracer::TraceLevel level, const Pieces&... pieces) noexcept {
  char* buffer = nullptr;
  if (!tracer || tracer->CreateMessage(level, &buffer, kTraceBufferSize) != 0) return;
  oxa::detail::TraceStream stream(tracer, buffer, kTraceBufferSize);
  (stream << ... << pieces);
  stream.Commit();
}

}  // namespace oxa::remoting
