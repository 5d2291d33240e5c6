// Trace lines of the squeezed container reader: "pkdio", a tab and the message.
#pragma once

#include "oxa/itracer.h"

namespace packed_io {

// Writes text (which carries the "pkdio\t" tag) followed by suffix (may be null: nothing)
// as one line at level, when tracer is not null and accepts the level.
void TracePkdio(oxa::ITracer* tracer, oxa::ITracer::TraceLevel level, const char* text,
                const char* suffix = nullptr) noexcept;

}  // namespace packed_io
