#include "oxa/rtl/object.h"

#include "oxa/rtl/trace_stream.h"

namespace oxa {
namespace detail {

void TraceConstructionFailure(IServiceLocator* locator, result_t code) noexcept {
  if (!locator) return;
  objptr_t<ITracer> tracer;
  if (locator->GetInterface(iid_of<ITracer>, 0, tracer.receive()) < 0 || !tracer) return;
  constexpr std::uint32_t kSize = 512;
  char* buffer = nullptr;
  if (tracer->CreateMessage(ITracer::kError, &buffer, kSize) != 0) return;
  TraceStream s(tracer.get(), buffer, kSize);
  s << "Failed to construct object; result = " << std::hex << static_cast<std::uint32_t>(code);
  s.Commit();
}

}  // namespace detail
}  // namespace oxa
