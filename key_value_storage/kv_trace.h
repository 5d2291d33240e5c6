// Trace lines of the key-value storage: pieces appended one after another into one line,
// written only when the tracer accepts the level. UTF-16 texts (paths, names) are written
// as UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "oxa/itracer.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/trace_stream.h"

namespace data_storage {

// The prefix of every line of the storage.
inline constexpr const char* kTracePrefix = "kv_st\t";

// UTF-8 form of a UTF-16 text for a trace line; units that do not convert are dropped.
std::string TraceText(const char16_t* begin, const char16_t* end) noexcept;
inline std::string TraceText(const oxa::string16_t& text) noexcept {
  return TraceText(text.data(), text.data() + text.size());
}

namespace trace_detail {
inline void Put(oxa::detail::TraceStream& s, const std::string& text) noexcept {
  s.Append(text.data(), static_cast<std::uint32_t>(text.size()));
}
inline void Put(oxa::detail::TraceStream& s, const oxa::string16_t& text) noexcept { Put(s, TraceText(text)); }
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

}  // namespace data_storage
