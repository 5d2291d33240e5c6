// One trace line of the services module's components (the key-value storage and the
// persistent queue): pieces appended one after another, written only when the tracer
// accepts the level. Texts go in as they are, UTF-16 texts (paths, names) as UTF-8,
// framework exceptions as their display text, any other value as the trace stream writes
// it. A component adds a piece type of its own with an overload of PutTracePiece in the
// piece type's namespace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "oxa/itracer.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/trace_stream.h"

namespace ostrin {

// UTF-8 form of a UTF-16 text for a trace line; a text that does not convert is left out.
std::string TraceText(const char16_t* begin, const char16_t* end) noexcept;
inline std::string TraceText(const oxa::string16_t& text) noexcept {
  return TraceText(text.data(), text.data() + text.size());
}

inline void PutTracePiece(oxa::detail::TraceStream& s, std::string_view text) noexcept {
  s.Append(text.data(), static_cast<std::uint32_t>(text.size()));
}
inline void PutTracePiece(oxa::detail::TraceStream& s, const std::string& text) noexcept {
  PutTracePiece(s, std::string_view(text));
}
inline void PutTracePiece(oxa::detail::TraceStream& s, const char* text) noexcept { s << (text ? text : ""); }
inline void PutTracePiece(oxa::detail::TraceStream& s, const oxa::string16_t& text) noexcept {
  PutTracePiece(s, TraceText(text));
}
inline void PutTracePiece(oxa::detail::TraceStream& s, const oxa::Exception& e) noexcept { oxa::operator<<(s, e); }
// A component's tag with the source line a line was traced at: the component's prefix (such
// as "persistent_q\t["), the base name of the source file, ":", the line and "] ".
struct SourceLineTag {
  const char* prefix;
  const char* file;
  int line;
};
inline void PutTracePiece(oxa::detail::TraceStream& s, const SourceLineTag& tag) noexcept {
  s << tag.prefix << tag.file << ":" << tag.line << "] ";
}
template <class T>
void PutTracePiece(oxa::detail::TraceStream& s, const T& value) noexcept {
  s << value;
}

template <class... Pieces>
void Trace(oxa::ITracer* tracer, oxa::ITracer::TraceLevel level, const Pieces&... pieces) noexcept {
  if (!tracer) return;
  constexpr std::uint32_t kSize = 256;
  char* buffer = nullptr;
  if (tracer->CreateMessage(level, &buffer, kSize) != 0) return;
  oxa::detail::TraceStream s(tracer, buffer, kSize);
  (PutTracePiece(s, pieces), ...);
  s.Commit();
}

}  // namespace ostrin
