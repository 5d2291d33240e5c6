// Trace lines of the updater data storage: "strg\t[", the base name of the source unit,
// ":", the line and "] ", then the pieces. Built on the services' trace-line helper.
#pragma once

#include "key_value_storage/trace_line.h"

namespace storage {

inline constexpr const char* kTraceTag = "strg\t[";

using ostrin::Trace;

// The tag of the current source line.
#define STRG_TRACE_TAG(file) ::ostrin::SourceLineTag{::storage::kTraceTag, file, __LINE__}

}  // namespace storage
