// One thread-local value shared by every user of a context: each thread sees its own value.
#pragma once

#include "oxa/rtl/result_codes.h"

namespace oxa {

// Not an IObject: contexts are handed out and taken back by IThreadSharedContextProvider.
class IThreadSharedContext {
 public:
  // Stores the calling thread's value (null when the thread never set one).
  virtual result_t GetValue(void** out) = 0;
  // Sets the calling thread's value.
  virtual result_t SetValue(const void* value) = 0;

 protected:
  ~IThreadSharedContext() = default;
};

}  // namespace oxa
