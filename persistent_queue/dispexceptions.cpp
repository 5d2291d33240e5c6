#include "persistent_queue/dispexceptions.h"

#include <exception>

#include "oxa/itracer.h"
#include "oxa/rtl/exception.h"
#include "persistent_queue/queue_trace.h"

namespace persistent_queue {

oxa::result_t DispatchException(oxa::IServiceLocator* locator, const char* operation) noexcept {
  oxa::objptr_t<oxa::ITracer> tracer;
  if (locator) locator->GetInterface(oxa::iid_of<oxa::ITracer>, 0, tracer.receive());
  constexpr auto kLevel = oxa::ITracer::kError;
  try {
    throw;
  } catch (const oxa::SystemException& e) {
    Trace(tracer.get(), kLevel, PQ_TRACE_TAG(__FILE_NAME__), operation, "() ", static_cast<const oxa::Exception&>(e));
    return e.Code() == 0 ? oxa::eUnexpected : e.Code();
  } catch (const oxa::ResultCodeException& e) {
    Trace(tracer.get(), kLevel, operation, "() ", static_cast<const oxa::Exception&>(e));
    return e.Code() == 0 ? oxa::eUnexpected : e.Code();
  } catch (const std::exception& e) {
    Trace(tracer.get(), kLevel, PQ_TRACE_TAG(__FILE_NAME__), operation, "() std::exception ", e.what());
    return oxa::eFail;
  } catch (...) {
    Trace(tracer.get(), kLevel, PQ_TRACE_TAG(__FILE_NAME__), operation, "() Unknown exception");
    return oxa::eFail;
  }
}

}  // namespace persistent_queue
