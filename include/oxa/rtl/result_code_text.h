// The texts that name result codes.
#pragma once

#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace oxa {
namespace detail {

// Texts of framework codes ("Unknown result code" for a code without an entry). The
// pointer refers to constant zero-terminated UTF-16 text valid for the life of the process.
struct ResultCodeMessageRtlImpl {
  static const char16_t* Apply(result_t code) noexcept;
};

// Texts of platform codes, facility 1 ("Unknown platform result code" without an entry).
struct ResultCodeMessageSystemImpl {
  static const char16_t* Apply(result_t code) noexcept;
};

// A new string (global heap) with the text of the code: the platform table for facility
// 1, the framework table otherwise.
string16_t GetResultCodeText(result_t code);

}  // namespace detail
}  // namespace oxa
