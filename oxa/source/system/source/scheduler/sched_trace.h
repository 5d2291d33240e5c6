// One trace line of the scheduler: created at a level through the tracer (nothing when
// there is no tracer or the level is filtered out), begun with the tag, written out when
// the object goes.
#pragma once

#include <optional>

#include "oxa/itracer.h"
#include "oxa/rtl/trace_stream.h"

namespace oxa::scheduler {

class SchedTrace {
 public:
  SchedTrace(ITracer* tracer, ITracer::TraceLevel level, const char* tag = "sched\t") noexcept {
    if (!tracer) return;
    char* buffer = nullptr;
    if (tracer->CreateMessage(level, &buffer, 512) != 0 || !buffer) return;
    m_stream.emplace(tracer, buffer, 512);
    *m_stream << tag;
  }
  SchedTrace(const SchedTrace&) = delete;
  SchedTrace& operator=(const SchedTrace&) = delete;
  ~SchedTrace() {
    if (m_stream) m_stream->Commit();
  }

  explicit operator bool() const noexcept { return m_stream.has_value(); }
  detail::TraceStream& s() noexcept { return *m_stream; }

 private:
  std::optional<detail::TraceStream> m_stream;
};

}  // namespace oxa::scheduler
