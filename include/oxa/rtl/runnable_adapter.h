// A runnable over a bound call, for handing a piece of work to a thread pool or a timer:
//
//   oxa::objptr_t<oxa::IRunnable> task =
//       oxa::MakeRunnableAdapter(boost::bind(&Worker::DoWork, sharedWorker));
//   timer->Set(task.get(), 0);
//
// Run makes the call (the thread context is not passed on) and answers 0; the adapter keeps
// the call, and so whatever it binds (a shared pointer keeps its object alive), until the
// adapter is destroyed. QueryInterface answers 0 and IRunnable.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "oxa/irunnable.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa {

template <class F>
class RunnableAdapter : public IRunnable, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IRunnable>;

  explicit RunnableAdapter(F call) : m_call(std::move(call)) {}

  result_t Run(std::int32_t) override {
    m_call();
    return sOk;
  }

 private:
  F m_call;
};

// A new adapter over call holding one reference; a failed creation throws the failure
// (std::bad_alloc for out of memory).
template <class F>
objptr_t<IRunnable> MakeRunnableAdapter(F call) {
  using AdapterObject = Object<RunnableAdapter<F>, SimpleObjectFactory>;
  AdapterObject* adapter = nullptr;
  const result_t r = AdapterObject::Create(nullptr, &adapter, std::move(call));
  if (r == eOutOfMemory) throw std::bad_alloc();
  if (r < 0 || !adapter) throw CheckResultFailedException(__FILE__, __LINE__, r < 0 ? r : eUnexpected);
  return objptr_t<IRunnable>::adopt(adapter);
}

}  // namespace oxa
