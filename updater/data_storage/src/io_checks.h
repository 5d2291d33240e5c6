// The checks of the IO objects of an ISO image storage: each raises
// oxa::ResultCodeException with its message, the IO object's source file and the code.
#pragma once

#include "oxa/rtl/exception.h"
#include "oxa/rtl/result_codes.h"

namespace storage::detail {

inline void CheckIO(bool condition, const char* file, int line, oxa::result_t code, const char16_t* message) {
  if (!condition) throw oxa::ResultCodeException(file, line, code, message);
}

inline void CheckPointer(const void* pointer, const char* file, int line) {
  CheckIO(pointer != nullptr, file, line, oxa::eInvalidArgument, u"invalid pointer");
}

inline void CheckPositionIn(bool inside, const char* file, int line) {
  CheckIO(inside, file, line, oxa::eInvalidState, u"invalid position");
}

// The base offset of a seek origin (0 begin, 1 current, 2 end); another origin raises
// 0x80000046 "invalid offset method".
inline std::uint64_t SeekBase(std::uint32_t origin, std::uint64_t begin, std::uint64_t current, std::uint64_t end,
                              const char* file, int line) {
  switch (origin) {
    case 0: return begin;
    case 1: return current;
    case 2: return end;
    default: throw oxa::ResultCodeException(file, line, oxa::eInvalidArgument, u"invalid offset method");
  }
}

}  // namespace storage::detail
