// The configuration face of the file channels: the name of the trace file they write.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace oxa::tracer {

class IFileChannelConfigurator : public IObject {
 public:
  OXA_INTERFACE_ID(0x918a05eeu);
  // Switches to the file of the zero-terminated name: the current file gets its footer and
  // is closed, the new one is opened for appending and gets a header. 0x80000046 for null.
  virtual result_t SetFileName(const char16_t* name) = 0;
  // Copies the current name into *name. 0, or 0x80000041.
  virtual result_t GetFileName(string16_t* name) = 0;

 protected:
  ~IFileChannelConfigurator() = default;
};

}  // namespace oxa::tracer
