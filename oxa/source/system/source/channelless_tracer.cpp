#include "channelless_tracer.h"

namespace oxa::tracer {

TracerImpl::TracerImpl(IServiceLocator* locator) : ObjectRootEx(locator) {}

result_t TracerImpl::CreateMessage(TraceLevel, char**, std::uint32_t) { return eNotMatched; }

result_t TracerImpl::WriteMessage(char*, std::int32_t) { return eNotMatched; }

}  // namespace oxa::tracer
