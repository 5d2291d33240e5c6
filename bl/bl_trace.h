// Trace lines of the vault's business logic. A method line begins "bl\t[", then the base
// name of the source file, ":", the line and "] ", then the text:
//
//   vlt::bl::Trace(GetTracer(), oxa::ITracer::kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::Unlock");
//
// Lines are built in a record of 512 bytes and written only when the tracer accepts the
// level; nothing here throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "oxa/itracer.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/trace_stream.h"

namespace vlt::bl {

// The size of the record a line is built in.
inline constexpr std::uint32_t kTraceRecordSize = 512;

// The source position a line names.
struct TraceSite {
    const char* file;
    int line;
};

// The part of a source path after its last "/".
constexpr const char* SourceFileName(const char* path) noexcept {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/') name = p + 1;
    }
    return name;
}

inline void PutTracePiece(oxa::detail::TraceStream& s, const TraceSite& site) noexcept {
    s << "bl\t[" << site.file << ":" << site.line << "] ";
}
inline void PutTracePiece(oxa::detail::TraceStream& s, std::string_view text) noexcept {
    s.Append(text.data(), static_cast<std::uint32_t>(text.size()));
}
inline void PutTracePiece(oxa::detail::TraceStream& s, const std::string& text) noexcept {
    PutTracePiece(s, std::string_view(text));
}
inline void PutTracePiece(oxa::detail::TraceStream& s, const char* text) noexcept { s << (text ? text : "(null)"); }
// A framework exception as its display text (and those of its inner exceptions).
inline void PutTracePiece(oxa::detail::TraceStream& s, const oxa::Exception& e) noexcept { oxa::operator<<(s, e); }
template <class T>
void PutTracePiece(oxa::detail::TraceStream& s, const T& value) noexcept {
    s << value;
}

// Writes one line of the pieces, one after another, at level.
template <class... Pieces>
void Trace(oxa::ITracer* tracer, oxa::ITracer::TraceLevel level, const Pieces&... pieces) noexcept {
    if (!tracer) return;
    char* buffer = nullptr;
    if (tracer->CreateMessage(level, &buffer, kTraceRecordSize) != 0) return;
    oxa::detail::TraceStream s(tracer, buffer, kTraceRecordSize);
    (PutTracePiece(s, pieces), ...);
    s.Commit();
}

}  // namespace vlt::bl

// The site of the current source line, for the first piece of a method line.
#define VLT_BL_TRACE_SITE \
    ::vlt::bl::TraceSite { ::vlt::bl::SourceFileName(__FILE__), __LINE__ }
