#include "incoming_queue.h"

#include <atomic>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "oxa/iasync_operation_controller.h"
#include "oxa/ithread_pool2_settings.h"
#include "oxa/ithread_pool_context.h"
#include "oxa/ithread_pool_factory.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/object.h"
#include "oxa/system/sync/lock_traits.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "oxa/thread_pool_settings.h"
#include "threadpool/intrusive_list.h"

namespace oxa::remoting {

namespace {

ThreadPoolSettings PoolSettings(std::uint32_t threads, std::uint32_t length) noexcept {
  ThreadPoolSettings settings;
  settings.minimumThreads = 0;
  settings.maximumThreads = threads;
  settings.taskQueueMaxLength = length;
  settings.idleTimeout = 0;
  settings.asyncReservation = false;
  return settings;
}

// ---- Direct queue ----------------------------------------------------------------------

class IncomingQueue_Direct final : public IIncomingQueue {
 public:
  result_t Push(IRunnable* runnable) override {
    if (!m_active.load()) return eInvalidState;
    runnable->Run(0);
    return sOk;
  }
  result_t Close() override {
    m_active.store(false);
    return sOk;
  }
  result_t Drain() override { return sOk; }
  result_t GetLimits(QueueLimits&) override { return eNotSupported; }
  result_t SetLimits(const QueueLimits&) override { return eNotSupported; }

 private:
  std::atomic<bool> m_active{true};
};

// ---- Queue with a pool of its own ------------------------------------------------------

// The queue whose pool runs on the calling thread, if any.
thread_local const void* t_ownPoolQueue = nullptr;

// The thread-context generator of a queue's own pool: it marks each worker of the pool
// while the worker serves it (the pool calls both operations on the worker itself), so
// that the queue knows when it is closed or deleted from inside one of its own requests.
class PoolThreadMarker final : public IThreadPoolContext {
 public:
  static PoolThreadMarker* Create() noexcept { return new (std::nothrow) PoolThreadMarker; }

  std::uint32_t AddRef() override { return ++m_refs; }
  std::uint32_t Release() override {
    const std::uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  result_t QueryInterface(iid_t iid, void** out) override {
    if (!out) return eInvalidArgument;
    if (iid != 0 && iid != iid_of<IThreadPoolContext>) {
      *out = nullptr;
      return eNoInterface;
    }
    AddRef();
    *out = static_cast<IThreadPoolContext*>(this);
    return sOk;
  }
  result_t CreateContext(std::int32_t* value) override {
    if (!value) return eInvalidArgument;
    t_ownPoolQueue = this;
    *value = 0;
    return sOk;
  }
  result_t DestroyContext(std::int32_t) override {
    if (t_ownPoolQueue == this) t_ownPoolQueue = nullptr;
    return sOk;
  }

  bool OnOwnThread() const noexcept { return t_ownPoolQueue == this; }

 private:
  PoolThreadMarker() = default;
  std::atomic<std::uint32_t> m_refs{1};
};

class IncomingQueue_ThreadPool final : public IIncomingQueue {
 public:
  ~IncomingQueue_ThreadPool() override {
    // The last reference of a pool waits for its workers to end: given up on one of them
    // it would wait for itself, so a helper thread gives it up instead.
    if (m_marker && m_marker->OnOwnThread() && m_pool) {
      IThreadPool2* pool = m_pool.detach();
      try {
        std::thread([pool] { pool->Release(); }).detach();
      } catch (...) {
        // No thread to spare: the pool is left running rather than the process hung.
      }
    }
    if (m_marker) m_marker->Release();
  }

  result_t Init(IServiceLocator* locator, std::uint32_t threads, std::uint32_t length) noexcept {
    objptr_t<IThreadPoolFactory> factory;
    result_t r = locator ? locator->GetInterface(iid_of<IThreadPoolFactory>, 0, factory.receive()) : eInvalidArgument;
    if (r < 0) return r;
    m_marker = PoolThreadMarker::Create();
    if (!m_marker) return eOutOfMemory;
    const ThreadPoolSettings settings = PoolSettings(threads, length);
    r = factory->CreateThreadPool(&settings, m_marker, m_pool.receive_typed());
    if (r < 0) return r;
    m_limits = {threads, length};
    m_pool->WaitForAllTasks();
    m_active = 1;
    return sOk;
  }

  result_t Push(IRunnable* runnable) override {
    sync::ScopedLock guard(m_lock.native());
    if (!m_active) return eInvalidState;
    return m_pool->AddTask(runnable, nullptr);
  }

  // Returns once the requests already queued have run. Called from inside one of them it
  // cannot wait for itself, and returns at once.
  result_t Close() override {
    {
      sync::ScopedLock guard(m_lock.native());
      m_active = 0;
    }
    return WaitForIdle();
  }

  result_t Drain() override {
    {
      sync::ScopedLock guard(m_lock.native());
      if (!m_active) return eInvalidState;
    }
    return WaitForIdle();
  }

  result_t GetLimits(QueueLimits& limits) override {
    sync::ScopedLock guard(m_lock.native());
    if (!m_active) return eInvalidState;
    limits = m_limits;
    return sOk;
  }

  // Applies to the live pool; a refusal keeps the old limits.
  result_t SetLimits(const QueueLimits& limits) override {
    objptr_t<IThreadPool2Settings> poolSettings;
    if (m_pool->QueryInterface(iid_of<IThreadPool2Settings>, poolSettings.receive()) < 0) return eNotSupported;
    sync::ScopedLock guard(m_lock.native());
    const ThreadPoolSettings settings = PoolSettings(limits.maxProcessorThreads, limits.maxRequestQueueLength);
    const result_t r = poolSettings->SetSettings(&settings);
    if (r < 0) return r;
    m_limits = limits;
    return sOk;
  }

 private:
  result_t WaitForIdle() noexcept {
    if (m_marker->OnOwnThread()) return sOk;
    return m_pool->WaitForAllTasks();
  }

  objptr_t<IThreadPool2> m_pool;
  std::uint32_t m_active = 0;
  sync::RecursiveMutex m_lock;
  QueueLimits m_limits;
  PoolThreadMarker* m_marker = nullptr;  // one reference; the pool holds another
};

// ---- Queue on a shared pool ------------------------------------------------------------

struct RequestWrapper_tag {};
class IncomingRequestWrapper;

// What the queue shares with the wrappers it put on the pool: the list of those that have
// not finished. The queue and every listed or running wrapper hold a reference, so the
// list outlives the queue when the queue is deleted while wrappers still run (a request
// that drops the last reference of its connection deletes the queue from inside its own
// wrapper).
class WrapperList {
 public:
  static WrapperList* Create() noexcept {
    try {
      return new WrapperList;
    } catch (...) {
      return nullptr;
    }
  }
  void AddRef() noexcept { m_refs.fetch_add(1); }
  void Release() noexcept {
    if (m_refs.fetch_sub(1) == 1) delete this;
  }

  sync::RecursiveMutex lock;
  threadpool::IntrusiveList<IncomingRequestWrapper, RequestWrapper_tag> wrappers;
  std::uint32_t count = 0;

 private:
  WrapperList() = default;
  std::atomic<int> m_refs{1};
};

// Runs one request on the shared pool and leaves the queue's list when it has run or when
// the pool drops it unrun (a cancelled task).
class IncomingRequestWrapper : public IRunnable,
                               public threadpool::ListHook<RequestWrapper_tag>,
                               public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IRunnable>;

  IncomingRequestWrapper(WrapperList* list, IRunnable* runnable) noexcept : m_list(list), m_runnable(runnable) {
    m_list->AddRef();
  }
  ~IncomingRequestWrapper() {
    Leave();
    if (m_list) m_list->Release();
  }

  // The task handle that the pool gave; read and written under the list's lock.
  objptr_t<IAsyncOperationController>& Task() noexcept { return m_task; }
  // Drops the runnable and the task handle of a wrapper that the pool refused.
  void Forget() noexcept {
    m_runnable = nullptr;
    m_task = nullptr;
  }

  result_t Run(std::int32_t threadContext) override {
    const result_t r = m_runnable ? m_runnable->Run(threadContext) : sOk;
    objptr_t<IAsyncOperationController> task;
    {
      sync::ScopedLock guard(m_list->lock.native());
      Unlink();
      task = std::move(m_task);
    }
    if (WrapperList* list = std::exchange(m_list, nullptr)) list->Release();
    m_runnable = nullptr;
    return r;
  }

 private:
  void Leave() noexcept {
    if (!m_list) return;
    sync::ScopedLock guard(m_list->lock.native());
    Unlink();
  }
  // Under the list's lock.
  void Unlink() noexcept {
    if (!linked()) return;
    m_list->wrappers.erase(this);
    --m_list->count;
  }

  WrapperList* m_list;  // one reference, until the wrapper has run
  objptr_t<IRunnable> m_runnable;
  objptr_t<IAsyncOperationController> m_task;
};

using WrapperObject = Object<IncomingRequestWrapper, SimpleObjectFactory>;

class IncomingQueue_SharedThreadPool final : public IIncomingQueue {
 public:
  IncomingQueue_SharedThreadPool(IThreadPool2* pool, WrapperList* list) noexcept : m_pool(pool), m_list(list) {}
  ~IncomingQueue_SharedThreadPool() override { m_list->Release(); }

  result_t Push(IRunnable* runnable) override {
    WrapperObject* wrapper = nullptr;
    result_t r = WrapperObject::Create(nullptr, &wrapper, m_list, runnable);
    if (r < 0) return r;
    {
      sync::ScopedLock guard(m_list->lock.native());
      if (!m_active.load()) {
        wrapper->Forget();
        r = eInvalidState;
      } else {
        r = m_pool->AddTask(wrapper, wrapper->Task().receive_typed());
        if (r < 0) {
          wrapper->Forget();
        } else {
          m_list->wrappers.push_back(wrapper);
          ++m_list->count;
          r = sOk;
        }
      }
    }
    // The pool holds the wrapper while its task lives.
    wrapper->Release();
    return r;
  }

  result_t Close() override {
    m_active.exchange(false);
    Drain();
    return sOk;
  }

  // Cancels every task still queued; running ones are not waited for.
  result_t Drain() override {
    std::vector<objptr_t<IAsyncOperationController>> tasks;
    {
      sync::ScopedLock guard(m_list->lock.native());
      tasks.reserve(m_list->count);
      for (IncomingRequestWrapper* w = m_list->wrappers.front(); w; w = m_list->wrappers.next(w))
        if (w->Task()) tasks.push_back(w->Task());
    }
    for (auto& task : tasks) task->Cancel();
    return sOk;
  }

  result_t GetLimits(QueueLimits&) override { return eNotSupported; }
  result_t SetLimits(const QueueLimits&) override { return eNotSupported; }

 private:
  objptr_t<IThreadPool2> m_pool;
  std::atomic<bool> m_active{true};
  WrapperList* m_list;  // one reference
};

// Builds a queue without letting an exception out.
template <class Queue, class... Args>
Queue* NewQueue(Args&&... args) noexcept {
  try {
    return new (std::nothrow) Queue(std::forward<Args>(args)...);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

result_t CreateIncomingQueue(IServiceLocator* locator, IThreadPool2* sharedPool, std::uint32_t maxProcessorThreads,
                             std::uint32_t maxRequestQueueLength, IIncomingQueue** slot) noexcept {
  if (!slot) return eInvalidArgument;
  IIncomingQueue* queue = nullptr;
  if (sharedPool) {
    WrapperList* list = WrapperList::Create();
    if (!list) return eOutOfMemory;
    queue = NewQueue<IncomingQueue_SharedThreadPool>(sharedPool, list);
    if (!queue) {
      list->Release();
      return eOutOfMemory;
    }
  } else if (maxProcessorThreads < 2) {
    queue = NewQueue<IncomingQueue_Direct>();
    if (!queue) return eOutOfMemory;
  } else {
    auto* pooled = NewQueue<IncomingQueue_ThreadPool>();
    if (!pooled) return eOutOfMemory;
    if (const result_t r = pooled->Init(locator, maxProcessorThreads, maxRequestQueueLength); r < 0) {
      delete pooled;
      return r;
    }
    queue = pooled;
  }
  if (*slot && *slot != queue) delete *slot;
  *slot = queue;
  return sOk;
}

}  // namespace oxa::remoting
