// Trace lines of the persistent queue, built from pieces by the services module's trace
// helper. Tagged lines begin with "persistent_q\t[", the base name of the source file,
// ":", the line and "] ".
#pragma once

#include "key_value_storage/trace_line.h"

namespace persistent_queue {

inline constexpr const char* kTraceTag = "persistent_q\t[";

// The tag of a line traced at file:line.
struct TraceTag {
  const char* file;
  int line;
};

// Writes the tag as "persistent_q\t[", the file, ":", the line and "] ".
inline void PutTracePiece(oxa::detail::TraceStream& s, const TraceTag& tag) noexcept {
  s << kTraceTag << tag.file << ":" << tag.line << "] ";
}

using ostrin::Trace;

// The tag of the current source line (file base name and line).
#define PQ_TRACE_TAG(file) ::persistent_queue::TraceTag{file, __LINE__}

}  // namespace persistent_queue
