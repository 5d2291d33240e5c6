// The common part of every stub: its references, its dispatch by method number and the
// special method QueryInterface (1000) that every stub answers itself.
//
// The stub class of interface I derives from StubBase<I> and lists I's methods in method
// number order, each with the tags of its parameters (marshalling.h):
//
//   class ICalc_Stub : public oxa::remoting::StubBase<ICalc> {
//    public:
//     using methods = oxa::remoting::MethodList<
//         oxa::remoting::Method<&ICalc::Add, InScalar<int>, InScalar<int>, OutScalar<int>>>;
//   };
//
// detail::StubObject<ICalc_Stub> holds the served object and dispatches: a listed number
// runs the generic call path, any other goes to the special-method path. A stub class
// that serves its calls by hand defines no `methods` but
//   result_t InvokeServed(I* served, std::uint16_t methodId, const void* data,
//                         std::uint32_t size, types::byte_vector_t& reply, IObject* chain);
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "oxa/iallocator.h"
#include "oxa/ibinary_serializer.h"
#include "oxa/iobject_stub2.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/remoting/marshalling.h"
#include "oxa/rtl/object_client.h"

namespace oxa::remoting {

// What a factory hands to a stub creator (plain pointers: the stub takes its own
// references).
struct StubCreationContext {
  IServiceLocator* locator;
  IAllocator* allocator;
  ITracer* tracer;
  IBinarySerializer* serializer;
  IObject* object;
};

class AbstractStub : public IObjectStub2 {
 public:
  AbstractStub() noexcept = default;
  AbstractStub(const AbstractStub&) = delete;
  AbstractStub& operator=(const AbstractStub&) = delete;

  std::uint32_t AddRef() noexcept override {
    return static_cast<std::uint32_t>(m_refCount.fetch_add(1, std::memory_order_seq_cst) + 1);
  }
  std::uint32_t Release() noexcept override;
  // Answers 0 and 0x7b28a942.
  result_t QueryInterface(iid_t iid, void** out) noexcept override;
  // Nothing to do at the registry's shutdown.
  result_t OnShutdown() noexcept override { return sOk; }

 protected:
  virtual ~AbstractStub() = default;

  // Takes references to the context's services.
  void InitStub(const StubCreationContext& context) noexcept;

  // The generic call path of one method: read the request into call, let it call served,
  // write its result code and outputs into reply.
  result_t InvokeAbstractedMethod(iid_t iid, std::uint16_t methodId, IArgumentsAbstraction& call,
                                  const void* requestData, std::uint32_t requestSize, types::byte_vector_t& reply,
                                  IObject* chain, IObject* served) noexcept;
  // The method numbers that no listed method has: 1000 is QueryInterface, any other is
  // refused with 0x80000057.
  result_t InvokeSpecialMethod(iid_t iid, std::uint16_t methodId, const void* requestData,
                               std::uint32_t requestSize, types::byte_vector_t& reply, IObject* chain,
                               IObject* served) noexcept;

  ITracer* StubTracer() const noexcept { return m_tracer.get(); }
  IServiceLocator* StubLocator() const noexcept { return m_locator.get(); }

 private:
  // Destroys the object and gives its memory back to the allocator.
  virtual void DestroyStub() noexcept = 0;

  objptr_t<IServiceLocator> m_locator;
  objptr_t<IAllocator> m_allocator;
  objptr_t<ITracer> m_tracer;
  objptr_t<IBinarySerializer> m_serializer;
  std::atomic<std::int32_t> m_refCount{1};

 protected:
  IAllocator* StubAllocator() const noexcept { return m_allocator.get(); }
};

// The stub invokes the served interface's own methods.
template <class I>
struct NoController {
  using served_type = I;
};

template <class I, class Controller = NoController<I>>
class StubBase : public AbstractStub, public Controller {
 public:
  using interface_type = I;
  using controller_type = Controller;
};

// One method of a stub's list: the member function and the tags of its parameters.
template <auto Fn, class... Tags>
struct Method {
  template <class I>
  using call = typename CallAbstraction<I, Fn, Tags...>::Instance;
};

template <class... Methods>
struct MethodList {
  static constexpr std::uint32_t kCount = sizeof...(Methods);
};

namespace detail {

template <class S>
concept has_method_list = requires { typename S::methods; };

// The creatable stub: S with the served object and the dispatch.
template <class S>
class StubObject final : public S {
 public:
  using interface_type = typename S::interface_type;
  using served_type = typename S::controller_type::served_type;

  // Allocates the stub through the context's allocator; *out receives it with one
  // reference. context.object is the served object's interface pointer of I, as the stub
  // registry was given it.
  static result_t Create(const StubCreationContext& context, IObjectStub2** out) noexcept {
    if (!out || !context.allocator || !context.object) return eInvalidArgument;
    *out = nullptr;
    void* memory = context.allocator->Allocate(static_cast<std::uint32_t>(sizeof(StubObject)));
    if (!memory) return eOutOfMemory;
    StubObject* stub = ::new (memory) StubObject();
    stub->InitStub(context);
    stub->m_served = objptr_t<served_type>(static_cast<served_type*>(context.object));
    *out = stub;
    return sOk;
  }

  result_t Invoke(std::uint32_t methodId, const void* requestData, std::uint32_t requestSize,
                  types::byte_vector_t& reply, IObject* chain) noexcept override {
    const auto method = static_cast<std::uint16_t>(methodId);
    if constexpr (has_method_list<S>) {
      return Dispatch(method, requestData, requestSize, reply, chain, typename S::methods{});
    } else {
      return this->S::InvokeServed(m_served.get(), method, requestData, requestSize, reply, chain);
    }
  }

 private:
  StubObject() noexcept = default;
  ~StubObject() override = default;

  void DestroyStub() noexcept override {
    objptr_t<IAllocator> allocator(this->StubAllocator());
    this->~StubObject();
    allocator->Free(this);
  }

  template <class... Ms>
  result_t Dispatch(std::uint16_t method, const void* data, std::uint32_t size, types::byte_vector_t& reply,
                    IObject* chain, MethodList<Ms...>) noexcept {
    return DispatchAt(method, data, size, reply, chain, std::index_sequence_for<Ms...>{}, MethodList<Ms...>{});
  }

  template <std::size_t... N, class... Ms>
  result_t DispatchAt(std::uint16_t method, const void* data, std::uint32_t size, types::byte_vector_t& reply,
                      IObject* chain, std::index_sequence<N...>, MethodList<Ms...>) noexcept {
    result_t r = sOk;
    const bool listed = ((method == N ? (r = RunMethod<Ms>(method, data, size, reply, chain), true) : false) || ...);
    if (listed) return r;
    return this->InvokeSpecialMethod(iid_of<interface_type>, method, data, size, reply, chain, m_served.get());
  }

  template <class M>
  result_t RunMethod(std::uint16_t method, const void* data, std::uint32_t size, types::byte_vector_t& reply,
                     IObject* chain) noexcept {
    // The abstraction and its storage live on this call's stack.
    typename M::template call<served_type> call;
    return this->InvokeAbstractedMethod(iid_of<interface_type>, method, call, data, size, reply, chain,
                                        m_served.get());
  }

  objptr_t<served_type> m_served;
};

}  // namespace detail

}  // namespace oxa::remoting
