// The body of a native thread: run once on the new thread, then released there.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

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

// Runs a plain function with one bound argument on a dedicated thread. The argument is kept
// by value for the thread's lifetime (a shared pointer bound here keeps its object alive
// until the thread has run) and goes with the runnable.
template <class F, class A>
class ThreadRunnableFn1 final : public ThreadRunnableBase {
 public:
  // A new binding from the process heap, or null when memory runs out.
  static ThreadRunnableFn1* Create(F fn, A argument) noexcept(std::is_nothrow_move_constructible_v<A>) {
    return new (std::nothrow) ThreadRunnableFn1(fn, std::move(argument));
  }

  // Calls the function with a copy of the argument.
  unsigned int Run() override { return m_fn(A(m_argument)); }
  void Release() override { delete this; }

 private:
  ThreadRunnableFn1(F fn, A argument) : m_fn(fn), m_argument(std::move(argument)) {}
  ~ThreadRunnableFn1() = default;

  F m_fn;
  A m_argument;
};

}  // namespace detail
}  // namespace oxa
