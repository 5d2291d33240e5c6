// A converter between a stored value and its text, passed with a value to a storage node
// when the value's text form is not the storage's own (GUIDs, dates, Base64, enumerations
// by name, optional values).
//
// A plain interface: no IObject slots and no reference count. The caller owns it for the
// duration of the call it passes it to.
#pragma once

#include <cstdint>

#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/variant.h"

namespace oxa {

class IStoredValueFormatter {
 public:
  // Writes the text of value into buffer (capacity *size on entry). Returns 0 with the
  // length written in *size; 0x80000044 with the length needed in *size when the buffer
  // is too small; another failure for a kind the formatter does not handle.
  virtual result_t Format(const types::variant_t* value, char* buffer, std::uint32_t* size) = 0;
  // Reads length bytes of text into value. Returns 0, or a failure code.
  virtual result_t Parse(const char* text, std::uint32_t length, types::variant_t* value) = 0;

 protected:
  ~IStoredValueFormatter() = default;
};

}  // namespace oxa
