// Trace lines of the persistent queue, built from pieces by the services module's trace
// helper. Tagged lines begin with "persistent_q\t[", the base name of the source file,
// ":", the line and "] ".
#pragma once

#include "key_value_storage/trace_line.h"

namespace persistent_queue {

inline constexpr const char* kTraceTag = "persistent_q\t[";

using ostrin::Trace;

// The tag of the current source line (file base name and line).
#define PQ_TRACE_TAG(file) ::ostrin::SourceLineTag{::persistent_queue::kTraceTag, file, __LINE__}

}  // namespace persistent_queue
