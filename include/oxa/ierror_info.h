// A failure's result code and its text.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace oxa {

class IErrorInfo : public IObject {
 public:
  OXA_INTERFACE_ID(0x04850b50u);
  virtual result_t GetResult(std::int32_t* result) = 0;
  virtual result_t GetDescription(string16_t* description) = 0;

 protected:
  ~IErrorInfo() = default;
};

}  // namespace oxa
