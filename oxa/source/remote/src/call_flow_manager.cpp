#include "call_flow_manager.h"

#include <cstdint>
#include <utility>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/posix_result.h"
#include "oxa/system/sync/spin_lock.h"

namespace oxa::remoting {

namespace {

// The source and line recorded when the thread-specific key cannot be created.
constexpr const char* kCallFlowSource = "oxa/source/remote/src/call_flow_manager";
constexpr std::int32_t kKeyCreateLine = 42;

// The process's manager and its holders.
struct Instance {
  sync::SpinLock lock;
  CallFlowManager* manager = nullptr;
  std::uint32_t holders = 0;
};

Instance& TheInstance() noexcept {
  static Instance instance;
  return instance;
}

}  // namespace

CallFlowManager::CallFlowManager() {
  const int error = pthread_key_create(&m_key, nullptr);
  if (error != 0)
    throw CheckResultFailedException(kCallFlowSource, kKeyCreateLine, posix::ResultFromErrno(error));
  m_keyCreated = true;
}

CallFlowManager::~CallFlowManager() {
  if (m_keyCreated) pthread_key_delete(m_key);
}

void CallFlowManager::EnterCall(CallFlowEntry* entry) noexcept {
  entry->next = static_cast<CallFlowEntry*>(pthread_getspecific(m_key));
  pthread_setspecific(m_key, entry);
}

void CallFlowManager::LeaveCall() noexcept {
  auto* current = static_cast<CallFlowEntry*>(pthread_getspecific(m_key));
  if (current) pthread_setspecific(m_key, current->next);
}

bool CallFlowManager::FindCall(const void* transport, std::uint64_t* out) const noexcept {
  for (auto* entry = static_cast<const CallFlowEntry*>(pthread_getspecific(m_key)); entry; entry = entry->next) {
    if (entry->transport == transport) {
      if (out) *out = entry->callNumber;
      return true;
    }
  }
  return false;
}

CallFlowManager* AcquireCallFlowManager() {
  Instance& instance = TheInstance();
  {
    sync::SpinLockGuard guard(instance.lock);
    if (instance.manager) {
      ++instance.holders;
      return instance.manager;
    }
  }
  // The key is created outside the spin lock.
  auto* fresh = new CallFlowManager;
  CallFlowManager* installed = nullptr;
  {
    sync::SpinLockGuard guard(instance.lock);
    ++instance.holders;
    if (instance.manager) {
      installed = instance.manager;
    } else {
      instance.manager = fresh;
      return fresh;
    }
  }
  delete fresh;
  return installed;
}

void ReleaseCallFlowManager() noexcept {
  Instance& instance = TheInstance();
  CallFlowManager* last = nullptr;
  {
    sync::SpinLockGuard guard(instance.lock);
    if (instance.holders == 0) return;
    if (--instance.holders == 0) last = std::exchange(instance.manager, nullptr);
  }
  delete last;
}

}  // namespace oxa::remoting
