// Trace lines of the key-value storage: every line begins with kTracePrefix and is built
// from pieces by the services module's trace helper.
#pragma once

#include "trace_line.h"

namespace data_storage {

// The prefix of every line of the storage.
inline constexpr const char* kTracePrefix = "kv_st\t";

using ostrin::Trace;

}  // namespace data_storage
