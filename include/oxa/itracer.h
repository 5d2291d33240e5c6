// The tracer through which every component writes trace lines.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa {

class ITracer : public IObject {
 public:
  OXA_INTERFACE_ID(0x6ef3329bu);

  // Levels are numbers in steps of 100; lower is more severe.
  using TraceLevel = std::uint32_t;
  static constexpr TraceLevel kAlways = 100;
  static constexpr TraceLevel kCritical = 200;
  static constexpr TraceLevel kError = 300;
  static constexpr TraceLevel kDanger = 400;
  static constexpr TraceLevel kWarning = 500;
  static constexpr TraceLevel kImportant = 600;
  static constexpr TraceLevel kInfo = 700;
  static constexpr TraceLevel kDebug = 800;
  static constexpr TraceLevel kPrint = 900;
  static constexpr TraceLevel kAny = 1000;

  // With *buffer null: creates a message buffer of size bytes at level; returns 0 when the
  // level is accepted, another code (0x8000004a) when it is filtered out. With *buffer
  // holding a buffer of this tracer: resizes it, keeping contents and level.
  virtual result_t CreateMessage(TraceLevel level, char** buffer, std::uint32_t size) = 0;
  // Emits the first length bytes (-1: zero-terminated) as one line and takes the buffer over.
  virtual result_t WriteMessage(char* buffer, std::int32_t length) = 0;

 protected:
  ~ITracer() = default;
};

}  // namespace oxa
