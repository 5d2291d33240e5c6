// The configuration face of the tracer: its root channel and its maximum level.
#pragma once

#include "oxa/itracer.h"
#include "oxa/rtl/iobject.h"
#include "oxa/tracer/ichannel.h"

namespace oxa::tracer {

// Class id of oxa::tracer::TracerImpl.
inline constexpr clsid_t kClsidTracer = 0x16fafd30u;

class ITracerConfigurator : public IObject {
 public:
  OXA_INTERFACE_ID(0xfa0ce748u);
  // Replaces the root channel (null removes it). Returns 0.
  virtual result_t SetRootChannel(IChannel* channel) = 0;
  // The root channel with a reference added, or null. Returns 0.
  virtual result_t GetRootChannel(IChannel** channel) = 0;
  // Lines above level are refused from now on. Returns 0.
  virtual result_t SetMaxLevel(ITracer::TraceLevel level) = 0;
  virtual result_t GetMaxLevel(ITracer::TraceLevel* level) = 0;

 protected:
  ~ITracerConfigurator() = default;
};

}  // namespace oxa::tracer
