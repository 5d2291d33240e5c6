#include "packed_io/src/pkdio_trace.h"

#include "oxa/rtl/trace_stream.h"

namespace packed_io {

void TracePkdio(oxa::ITracer* tracer, oxa::ITracer::TraceLevel level, const char* text,
                const char* suffix) noexcept {
  if (!tracer) return;
  constexpr std::uint32_t kSize = 512;
  char* buffer = nullptr;
  if (tracer->CreateMessage(level, &buffer, kSize) != oxa::sOk) return;
  oxa::detail::TraceStream s(tracer, buffer, kSize);
  s << text;
  if (suffix) s << suffix;
  s.Commit();
}

}  // namespace packed_io
