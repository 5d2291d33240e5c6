#include "oxa/rtl/exception_handling.h"

#include <cstring>

#include "oxa/rtl/trace_stream.h"

namespace oxa {
namespace detail {

namespace {
constexpr std::uint32_t kInitialMessageSize = 512;
}  // namespace

void TraceExceptionProcessor::operator()(const oxa::Exception& e) const noexcept {
  if (!m_tracer) return;
  char* buffer = nullptr;
  if (m_tracer->CreateMessage(m_level, &buffer, kInitialMessageSize) != 0) return;
  TraceStream s(m_tracer, buffer, kInitialMessageSize);
  s << (m_prefix ? m_prefix : "") << e;
  s.Commit();
}

void TraceExceptionProcessor::operator()(const std::exception& e) const noexcept {
  if (!m_tracer) return;
  char* buffer = nullptr;
  if (m_tracer->CreateMessage(m_level, &buffer, kInitialMessageSize) != 0) return;
  TraceStream s(m_tracer, buffer, kInitialMessageSize);
  s << (m_prefix ? m_prefix : "") << e.what();
  s.Commit();
}

}  // namespace detail

result_t ManageException(ITracer* tracer, ITracer::TraceLevel level, const char* text) noexcept {
  return detail::HandleException(detail::TraceExceptionProcessor(tracer, level, text));
}

result_t ManageException(IServiceLocator* locator, const char* text) noexcept {
  ITracer* tracer = nullptr;
  if (!locator || locator->GetInterface(iid_of<ITracer>, 0, reinterpret_cast<void**>(&tracer)) < 0 || !tracer)
    return detail::HandleException(detail::VoidExceptionProcessor());
  const result_t r = ManageException(tracer, ITracer::kError, text);
  tracer->Release();
  return r;
}

result_t ResultFromCurrentException() noexcept {
  return detail::HandleException(detail::VoidExceptionProcessor());
}

}  // namespace oxa
