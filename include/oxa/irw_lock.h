// Reader/writer lock that may be shared between processes.
#pragma once

#include "oxa/rtl/iobject.h"

namespace oxa {

class IRWLock : public IObject {
 public:
  OXA_INTERFACE_ID(0xd8f8f033u);

  // Blocks until the lock is held for reading (shared with other readers).
  virtual result_t LockRead() = 0;
  // Takes the read lock without blocking; an implementation may answer 0x80000043.
  virtual result_t TryLockRead() = 0;
  // Blocks until the lock is held for writing (excluding readers and other writers).
  virtual result_t LockWrite() = 0;
  // Takes the write lock without blocking; an implementation may answer 0x80000043.
  virtual result_t TryLockWrite() = 0;
  // Releases what the calling thread's matching LockRead or LockWrite took.
  virtual result_t Unlock() = 0;

 protected:
  ~IRWLock() = default;
};

}  // namespace oxa
