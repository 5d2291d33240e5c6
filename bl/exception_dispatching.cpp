#include "bl/exception_dispatching.h"

#include <exception>

#include "bl/bl_trace.h"
#include "oxa/rtl/exception.h"

namespace vlt::bl {

void QueryTracer(oxa::objptr_t<oxa::ITracer>& tracer, oxa::IServiceLocator* serviceLocator) {
    tracer.reset();
    const oxa::result_t r = serviceLocator ? serviceLocator->GetInterface(oxa::iid_of<oxa::ITracer>, 0, tracer.receive())
                                           : oxa::eInvalidArgument;
    if (r < 0) throw oxa::CheckResultFailedException(__FILE__, __LINE__, r);
}

oxa::result_t ManageContextException(oxa::IServiceLocator* serviceLocator, const oxa::string8_t& methodName) {
    oxa::objptr_t<oxa::ITracer> tracer;
    QueryTracer(tracer, serviceLocator);
    const std::string_view name(methodName.data(), methodName.size());
    try {
        throw;
    } catch (const oxa::ResultCodeException& e) {
        Trace(tracer.get(), oxa::ITracer::kError, "bl\t", name, "() ", e);
        return e.Code();
    } catch (const oxa::Exception& e) {
        Trace(tracer.get(), oxa::ITracer::kError, "bl\t", name, "() oxa::Exception ", e);
    } catch (const std::exception& e) {
        Trace(tracer.get(), oxa::ITracer::kError, "bl\t", name, "() std::exception ", e.what());
    } catch (...) {
        Trace(tracer.get(), oxa::ITracer::kError, "bl\t", name, "() Unknown exception");
    }
    return oxa::eFail;
}

}  // namespace vlt::bl
