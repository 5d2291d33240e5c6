// Trace lines of the persistent queue. Tagged lines begin with "persistent_q\t[", the
// base name of the source file, ":", the line and "] ". Pieces are appended one after
// another; a line is built only when the tracer accepts its level.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "oxa/itracer.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/trace_stream.h"

namespace persistent_queue {

inline constexpr const char* kTraceTag = "persistent_q\t[";

// The tag of a line traced at file:line.
struct TraceTag {
  const char* file;
  int line;
};

namespace trace_detail {
inline void Put(oxa::detail::TraceStream& s, std::string_view text) noexcept {
  s.Append(text.data(), static_cast<std::uint32_t>(text.size()));
}
inline void Put(oxa::detail::TraceStream& s, const std::string& text) noexcept { Put(s, std::string_view(text)); }
inline void Put(oxa::detail::TraceStream& s, const char* text) noexcept { s << (text ? text : ""); }
inline void Put(oxa::detail::TraceStream& s, const TraceTag& tag) noexcept {
  s << kTraceTag << tag.file << ":" << tag.line << "] ";
}
inline void Put(oxa::detail::TraceStream& s, const oxa::Exception& e) noexcept { oxa::operator<<(s, e); }
template <class T>
void Put(oxa::detail::TraceStream& s, const T& value) noexcept {
  s << value;
}
}  // namespace trace_detail

template <class... Pieces>
void Trace(oxa::ITracer* tracer, oxa::ITracer::TraceLevel level, const Pieces&... pieces) noexcept {
  if (!tracer) return;
  constexpr std::uint32_t kSize = 256;
  char* buffer = nullptr;
  if (tracer->CreateMessage(level, &buffer, kSize) != 0) return;
  oxa::detail::TraceStream s(tracer, buffer, kSize);
  (trace_detail::Put(s, pieces), ...);
  s.Commit();
}

// The tag of the current source line (file base name and line).
#define PQ_TRACE_TAG(file) ::persistent_queue::TraceTag{file, __LINE__}

}  // namespace persistent_queue
