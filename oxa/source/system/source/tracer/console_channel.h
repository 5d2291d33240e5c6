// The console channel: writes every line to standard output.
#pragma once

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/tracer/ichannel.h"

namespace oxa::tracer {

class ConsoleChannel : public IChannel, public ObjectRootEx<ServiceStrategyAdapter<AllocatorProvider>> {
 public:
  using interfaces = interface_list<IChannel>;

  explicit ConsoleChannel(IServiceLocator* locator);

  // Writes prefix, text and a newline and flushes them. All console channels of the
  // process share one lock, so their lines never interleave. 0, or 0x8000004b when the
  // output stream has failed (its error state is then cleared for the next line).
  result_t Write(const TraceRecord* record) override;
};

}  // namespace oxa::tracer
