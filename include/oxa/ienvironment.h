// Expansion of folder variables written between percent signs, such as "%Data%".
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace oxa {

class IEnvironment : public IObject {
 public:
  OXA_INTERFACE_ID(0x6dd4bcbbu);

  // Stores in result the zero-terminated text with each "%Name%" replaced by the value of
  // the variable Name (a null text counts as empty). Negative when a variable is not
  // defined or the text is malformed.
  virtual result_t ExpandEnvironmentVars(const char16_t* text, string16_t& result) = 0;

 protected:
  ~IEnvironment() = default;
};

}  // namespace oxa
