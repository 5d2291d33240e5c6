// A destination of trace lines: the tracer's root channel and every channel behind it.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/tracer/trace_record.h"

namespace oxa::tracer {

// Class id of oxa::tracer::ConsoleChannel, which writes every line to standard output.
inline constexpr clsid_t kClsidConsoleChannel = 0x45d26b24u;

class IChannel : public IObject {
 public:
  OXA_INTERFACE_ID(0x029286c5u);
  // Consumes one line. Any thread may call it at any time, also concurrently.
  virtual result_t Write(const TraceRecord* record) = 0;

 protected:
  ~IChannel() = default;
};

}  // namespace oxa::tracer
