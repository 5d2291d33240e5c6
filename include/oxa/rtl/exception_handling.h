// Turning the exception being handled into a result code, with or without a trace line.
//
// Used inside a catch-all handler at an interface boundary:
//
//   try { ... } catch (...) { return oxa::ManageException(locator, "Open failed: "); }
//
// Mapping (first match wins): contract::RequireViolation 0x80000073, InvariantViolation
// 0x80000074, EnsureViolation 0x80000075; ResultCodeException its code (0 gives
// 0x80000040); any other oxa::Exception 0x80000072; std::bad_alloc and std::length_error
// 0x80000041; any other std::exception 0x80000072; anything else 0x80000072.
#pragma once

#include <exception>
#include <new>
#include <stdexcept>

#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/result_codes.h"

namespace oxa {
namespace detail {

// Reports nothing.
struct VoidExceptionProcessor {
  void operator()(const oxa::Exception&) const noexcept {}
  void operator()(const std::exception&) const noexcept {}
};

// Traces one line at its level: the prefix, then the exception's trace form (framework
// exceptions) or its what() text (standard exceptions). A null tracer or a refused level
// writes nothing.
class TraceExceptionProcessor {
 public:
  TraceExceptionProcessor(ITracer* tracer, ITracer::TraceLevel level, const char* prefix) noexcept
      : m_tracer(tracer), m_level(level), m_prefix(prefix) {}
  void operator()(const oxa::Exception& e) const noexcept;
  void operator()(const std::exception& e) const noexcept;

 private:
  ITracer* m_tracer;
  ITracer::TraceLevel m_level;
  const char* m_prefix;
};

// Must be called inside a catch handler: rethrows the exception being handled, maps it
// to a result code and lets the processor report it. Never throws.
template <class Processor>
result_t HandleException(const Processor& processor) noexcept {
  try {
    throw;
  } catch (const contract::RequireViolation& e) {
    processor(static_cast<const oxa::Exception&>(e));
    return eRequireViolation;
  } catch (const contract::InvariantViolation& e) {
    processor(static_cast<const oxa::Exception&>(e));
    return eInvariantViolation;
  } catch (const contract::EnsureViolation& e) {
    processor(static_cast<const oxa::Exception&>(e));
    return eEnsureViolation;
  } catch (const ResultCodeException& e) {
    processor(static_cast<const oxa::Exception&>(e));
    return e.Code() == 0 ? eUnexpected : e.Code();
  } catch (const oxa::Exception& e) {
    processor(e);
    return eUnknownException;
  } catch (const std::bad_alloc& e) {
    processor(static_cast<const std::exception&>(e));
    return eOutOfMemory;
  } catch (const std::length_error& e) {
    processor(static_cast<const std::exception&>(e));
    return eOutOfMemory;
  } catch (const std::exception& e) {
    processor(e);
    return eUnknownException;
  } catch (...) {
    return eUnknownException;
  }
}

}  // namespace detail

// The code of the exception being handled, traced at level through tracer (may be null).
result_t ManageException(ITracer* tracer, ITracer::TraceLevel level, const char* text) noexcept;

// The code of the exception being handled, traced at level 300 through the locator's
// tracer when it has one.
result_t ManageException(IServiceLocator* locator, const char* text) noexcept;

// The code of the exception being handled, without tracing.
result_t ResultFromCurrentException() noexcept;

}  // namespace oxa
