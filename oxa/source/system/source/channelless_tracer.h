// The tracer that the root service locator makes when it has no parent, in its form
// without channels: it refuses every message, so that components can trace from the
// start without any line being written until a tracer with channels takes its place.
#pragma once

#include <cstdint>

#include "oxa/itracer.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa::tracer {

// Class id of the tracer.
inline constexpr clsid_t kClsidTracer = 0x16fafd30u;

class TracerImpl : public ITracer, public ObjectRootEx<ServiceStrategyAdapter<AllocatorProvider>> {
 public:
  using interfaces = interface_list<ITracer>;

  // Takes only the allocator from the locator (a missing one throws GetInterfaceException).
  explicit TracerImpl(IServiceLocator* locator);

  // Nothing to prepare: there is no channel to guard.
  result_t FinishConstruction() { return sOk; }

  // Every level is refused (0x8000004a): there is no channel to write to.
  result_t CreateMessage(TraceLevel level, char** buffer, std::uint32_t size) override;
  // No buffer is ever handed out, so there is nothing to write.
  result_t WriteMessage(char* buffer, std::int32_t length) override;

  // The configured maximum level; messages above it would be filtered out.
  TraceLevel MaximumLevel() const noexcept { return m_maximumLevel; }

 private:
  TraceLevel m_maximumLevel = kAny;
};

}  // namespace oxa::tracer
