// The body of a native thread: run once on the new thread, then released there.
#pragma once

#include <new>

namespace oxa {

class ThreadRunnableBase {
 public:
  // The thread body; its result is the thread's exit value.
  virtual unsigned int Run() = 0;
  // Called on the thread once Run has returned: the runnable goes.
  virtual void Release() = 0;

 protected:
  ~ThreadRunnableBase() = default;
};

namespace detail {

// Runs one member function of an object on a dedicated thread. The object is not
// referenced: it must outlive the thread (its owner joins the thread before it goes).
template <class T>
class ThreadRunnableMemFn final : public ThreadRunnableBase {
 public:
  using MemFn = unsigned int (T::*)();

  // A new binding from the process heap, or null when memory runs out.
  static ThreadRunnableMemFn* Create(T* object, MemFn fn) noexcept {
    return new (std::nothrow) ThreadRunnableMemFn(object, fn);
  }

  unsigned int Run() override { return (m_object->*m_fn)(); }
  void Release() override { delete this; }

 private:
  ThreadRunnableMemFn(T* object, MemFn fn) noexcept : m_object(object), m_fn(fn) {}
  ~ThreadRunnableMemFn() = default;

  T* m_object;
  MemFn m_fn;
};

}  // namespace detail
}  // namespace oxa
