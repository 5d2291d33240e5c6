#include "named_rw_lock.h"

#include <errno.h>
#include <sys/file.h>

#include "oxa/ienvironment.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/posix_result.h"
#include "oxa/rtl/string.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::services {

namespace {

// A name is used as one path component: it must not be empty, must not climb out of the
// folder and must not reach into a sub-folder.
bool IsValidLockName(const char16_t* name) noexcept {
  if (!name || *name == 0) return false;
  for (const char16_t* p = name; *p; ++p) {
    if (*p == u'/') return false;
    if (*p == u'.' && p[1] == u'.') return false;
  }
  return true;
}

// flock, repeated while interrupted; the mapped errno on failure.
result_t Flock(int fd, int operation) noexcept {
  int r;
  do {
    r = ::flock(fd, operation);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? sOk : posix::ResultFromErrno(errno);
}

}  // namespace

NamedRWLock::NamedRWLock(IServiceLocator* locator) : ObjectRootEx(locator) {}

// Members go in reverse order: the write descriptor, the write mutex, the read
// descriptor, the read mutex; then the strategy members.
NamedRWLock::~NamedRWLock() = default;

result_t NamedRWLock::Open(const char16_t* name) noexcept {
  if (!IsValidLockName(name)) return eInvalidArgument;
  try {
    objptr_t<IEnvironment> environment;
    IServiceLocator* locator = GetServiceLocator();
    if (!locator) return eInvalidArgument;
    result_t r = locator->GetInterface(iid_of<IEnvironment>, 0, environment.receive());
    if (Failed(r)) return r;

    string16_t path;
    r = environment->ExpandEnvironmentVars(u"%Data%", path);
    if (Failed(r)) return r;
    if (!path.empty() && path.data()[path.size() - 1] != u'/') path.push_back(u'/');
    path.append(kFilePrefix);
    path.append(name);

    r = m_readFile.Open(path, posix::File::kRead | posix::File::kWrite, posix::File::kOpenAlways);
    if (Failed(r)) return r;
    return m_writeFile.Open(path, posix::File::kRead | posix::File::kWrite, posix::File::kOpenExisting);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t NamedRWLock::LockRead() {
  try {
    sync::ScopedLock guard(m_readMutex.native());
    if (m_readCount++ == 0) {
      const result_t r = Flock(m_readFile.Descriptor(), LOCK_SH);
      if (Failed(r)) {
        m_readCount = 0;
        return r;
      }
    }
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t NamedRWLock::TryLockRead() { return eNotImplemented; }

result_t NamedRWLock::LockWrite() {
  try {
    sync::MutexTraits::Lock(m_writeMutex.native());
  } catch (...) {
    return ResultFromCurrentException();
  }
  const result_t r = Flock(m_writeFile.Descriptor(), LOCK_EX);
  if (Failed(r)) {
    try {
      sync::MutexTraits::Unlock(m_writeMutex.native());
    } catch (...) {
    }
    return r;
  }
  m_writeHeld.store(true);
  return sOk;
}

result_t NamedRWLock::TryLockWrite() { return eNotImplemented; }

result_t NamedRWLock::Unlock() {
  try {
    if (m_writeHeld.load()) {
      // The flag is cleared while the file lock still keeps every reader out: a reader of
      // this object woken by the release must find it clear, or its own Unlock would take
      // this path.
      m_writeHeld.store(false);
      const result_t r = Flock(m_writeFile.Descriptor(), LOCK_UN);
      if (Failed(r)) {
        m_writeHeld.store(true);
        return r;
      }
      sync::MutexTraits::Unlock(m_writeMutex.native());
      return sOk;
    }
    sync::ScopedLock guard(m_readMutex.native());
    // A stray Unlock would drive the count below zero, after which LockRead would no
    // longer take the shared lock at all.
    if (m_readCount <= 0) return eNotLocked;
    if (m_readCount-- == 1) {
      const result_t r = Flock(m_readFile.Descriptor(), LOCK_UN);
      if (Failed(r)) {
        m_readCount = 1;
        return r;
      }
    }
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

}  // namespace oxa::services
