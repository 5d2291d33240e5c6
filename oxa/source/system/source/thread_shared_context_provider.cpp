#include "thread_shared_context_provider.h"

#include <exception>
#include <new>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/posix_result.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::services {

namespace {
// The line recorded when the thread-specific key cannot be created.
constexpr std::int32_t kKeyCreateFailedLine = 28;
}  // namespace

ThreadSharedContext::~ThreadSharedContext() {
  if (m_keyCreated) pthread_key_delete(m_key);
}

result_t ThreadSharedContext::GetValue(void** out) {
  if (!out) return eInvalidArgument;
  *out = pthread_getspecific(m_key);
  return sOk;
}

result_t ThreadSharedContext::SetValue(const void* value) {
  const int error = pthread_setspecific(m_key, value);
  return error == 0 ? sOk : posix::ResultFromErrno(error);
}

result_t ThreadSharedContextProvider::AcquireContext(IThreadSharedContext** slot) {
  if (!slot) return eInvalidArgument;
  try {
    sync::ScopedLock guard(m_mutex.native());
    if (*slot) {
      ++static_cast<ThreadSharedContext*>(*slot)->m_useCount;
      return sOk;
    }
    IAllocator* allocator = GetAllocator();
    void* memory = allocator->Allocate(sizeof(ThreadSharedContext));
    if (!memory) throw std::bad_alloc();
    auto* context = ::new (memory) ThreadSharedContext();
    const int error = pthread_key_create(&context->m_key, nullptr);
    if (error != 0) {
      context->~ThreadSharedContext();
      allocator->Free(memory);
      throw SystemException(__FILE__, kKeyCreateFailedLine, posix::ResultFromErrno(error));
    }
    context->m_keyCreated = true;
    *slot = context;
    return sOk;
  } catch (const ResultCodeException& e) {
    return e.Code();
  } catch (const std::bad_alloc&) {
    return eOutOfMemory;
  } catch (const std::exception&) {
    return eFail;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ThreadSharedContextProvider::ReleaseContext(IThreadSharedContext** slot) {
  if (!slot) return eInvalidArgument;
  try {
    sync::ScopedLock guard(m_mutex.native());
    // The slot is read under the mutex: another thread's release may empty it meanwhile.
    auto* context = static_cast<ThreadSharedContext*>(*slot);
    if (!context) return eInvalidArgument;
    if (context->m_useCount-- == 1) {
      context->~ThreadSharedContext();
      GetAllocator()->Free(context);
      *slot = nullptr;
    }
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

}  // namespace oxa::services
