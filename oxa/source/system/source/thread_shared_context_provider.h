// Thread-shared contexts: one thread-specific key shared by every user that holds the
// context in its slot; the provider counts the users and deletes the key with the last.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "oxa/ithread_shared_context_provider.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace oxa::services {

class ThreadSharedContextProvider;

// Lives in memory of the provider's allocator from the first AcquireContext on a slot to
// the matching last ReleaseContext. Its use count changes only under the provider's mutex.
class ThreadSharedContext : public IThreadSharedContext {
 public:
  ThreadSharedContext() noexcept = default;
  ~ThreadSharedContext();
  ThreadSharedContext(const ThreadSharedContext&) = delete;
  ThreadSharedContext& operator=(const ThreadSharedContext&) = delete;

  // Null out gives 0x80000046.
  result_t GetValue(void** out) override;
  result_t SetValue(const void* value) override;

 private:
  friend class ThreadSharedContextProvider;

  pthread_key_t m_key{};
  bool m_keyCreated = false;
  std::int32_t m_useCount = 1;
};

class ThreadSharedContextProvider : public IThreadSharedContextProvider,
                                    public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IThreadSharedContextProvider>;
  using creation_policy = LocatorObjectFactory;

  explicit ThreadSharedContextProvider(IServiceLocator* locator) : ObjectRootEx(locator) {}

  // Null slot: 0x80000046. A failing key creation gives its mapped errno, an allocation
  // failure 0x80000041; the slot stays empty then.
  result_t AcquireContext(IThreadSharedContext** slot) override;
  // A null slot or an empty one: 0x80000046.
  result_t ReleaseContext(IThreadSharedContext** slot) override;

 private:
  sync::RecursiveMutex m_mutex;
};

}  // namespace oxa::services
