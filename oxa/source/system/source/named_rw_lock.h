// A reader/writer lock named across the processes of a user: a lock file
// "oxa_lock_<name>" in the "%Data%" folder, locked with flock.
//
// Readers share one LOCK_SH on the read descriptor (counted under the read mutex);
// writers take LOCK_EX on a second descriptor of the same file, serialised by the write
// mutex. Because the two descriptors are separate opens of the file, the kernel makes
// readers and the writer exclude each other inside one process as well as across
// processes. The write mutex stays taken from LockWrite to Unlock, so the thread that
// called LockWrite must call the matching Unlock, and a thread that holds the read lock
// must not ask for the write lock (it would wait for itself).
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/irw_lock.h"
#include "oxa/posix/file.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace oxa::services {

class NamedRWLock : public IRWLock, public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IRWLock>;
  using creation_policy = LocatorObjectFactory;

  // The lock file's name is this prefix followed by the lock's name.
  static constexpr const char16_t* kFilePrefix = u"oxa_lock_";

  explicit NamedRWLock(IServiceLocator* locator);
  ~NamedRWLock();

  // Opens both descriptors on the lock file of name, creating the file (0600) when it is
  // missing. Names that are empty or hold "/" or ".." give 0x80000046: a name must stay a
  // single file inside the data folder. Otherwise the code of the failing step: the
  // environment lookup, the expansion of "%Data%" or the open.
  result_t Open(const char16_t* name) noexcept;

  result_t LockRead() override;
  // Not provided: 0x80000043, the lock is not touched.
  result_t TryLockRead() override;
  result_t LockWrite() override;
  // Not provided: 0x80000043, the lock is not touched.
  result_t TryLockWrite() override;
  // Releases the write lock when this object holds it, else one read lock. An Unlock with
  // no lock held gives 0x80000050 and changes nothing.
  result_t Unlock() override;

 private:
  sync::RecursiveMutex m_readMutex;
  posix::File m_readFile;
  std::int32_t m_readCount = 0;
  sync::RecursiveMutex m_writeMutex;
  posix::File m_writeFile;
  // Written by the writing thread, read by any thread that calls Unlock.
  std::atomic<bool> m_writeHeld{false};
};

}  // namespace oxa::services
