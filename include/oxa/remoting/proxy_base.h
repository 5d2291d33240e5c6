// The common part of every proxy: the references a proxy holds, its synchronous call
// path, its remote QueryInterface and its final release through the stub registry.
//
// A proxy of interface I derives from ProxyFor<I> and implements I's methods with
// CallMethod, giving each its method number (0 for the first method after the three
// object methods) and the tags of its parameters (marshalling.h):
//
//   class ICalc_Proxy : public oxa::remoting::ProxyFor<ICalc> {
//    public:
//     result_t Add(int a, int b, int* sum) override {
//       return CallMethod<0, InScalar<int>, InScalar<int>, OutScalar<int>>(a, b, sum);
//     }
//   };
//
// detail::ProxyObject<ICalc_Proxy> adds the object methods; its creator (PSCreatorTable,
// ps_factory.h) allocates it through the creation context's allocator. QueryInterface
// always asks the peer; a proxy class that answers locally declares its own
// QueryProxyInterface.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "oxa/iallocator.h"
#include "oxa/ibinary_serializer.h"
#include "oxa/iorpc_connection.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/remoting/istub_registry2.h"
#include "oxa/remoting/marshalling.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object_client.h"

namespace oxa::remoting {

// What a factory hands to a proxy creator (plain pointers: the proxy takes its own
// references).
struct ProxyCreationContext {
  IServiceLocator* locator;
  IAllocator* allocator;
  ITracer* tracer;
  IBinarySerializer* serializer;
  IORPCConnection* connection;
  std::uint64_t handle;
};

// The special method that every stub answers itself.
inline constexpr std::uint16_t kQueryInterfaceMethod = 1000;

class ProxyBase : public oxa::detail::ObjectModuleAutoLock {
 public:
  // Empty references and a count of 1; the module's live-object count is raised while the
  // proxy exists.
  ProxyBase() noexcept = default;
  ProxyBase(const ProxyBase&) = delete;
  ProxyBase& operator=(const ProxyBase&) = delete;

  // Takes references to the context's services and asks the connection for its stub
  // registry; the failure of that request is the result.
  result_t InitProxy(const ProxyCreationContext& context) noexcept;

  // One synchronous remote call of methodId of interface iid with the bound arguments:
  // marshal, serialize, send-receive, deserialize, demarshal. 0 or the failure code.
  result_t SyncMethodProxy(iid_t iid, std::uint16_t methodId, IArgumentsAbstraction& arguments) noexcept;

  // The peer's facet of this object for iid, as a proxy of the stub registry.
  result_t InternalQueryInterface(iid_t iid, void** out) noexcept;

  std::uint64_t GetHandle() const noexcept { return m_handle; }
  IORPCConnection* GetConnection() const noexcept { return m_connection.get(); }
  IStubRegistry2* GetStubRegistry() const noexcept { return m_stubRegistry.get(); }
  ITracer* GetProxyTracer() const noexcept { return m_tracer.get(); }

 protected:
  ~ProxyBase() = default;

  std::uint32_t AddRefProxy() noexcept {
    return static_cast<std::uint32_t>(m_refCount.fetch_add(1, std::memory_order_seq_cst) + 1);
  }
  // Counts down; true when the count reached 0 and the stub registry lets the proxy go
  // (the caller then destroys it). *count receives what Release returns.
  bool ReleaseProxy(std::uint32_t* count) noexcept;
  IAllocator* ProxyAllocator() const noexcept { return m_allocator.get(); }

 private:
  objptr_t<IORPCConnection> m_connection;
  objptr_t<IStubRegistry2> m_stubRegistry;
  objptr_t<IBinarySerializer> m_serializer;
  objptr_t<IAllocator> m_allocator;
  objptr_t<ITracer> m_tracer;
  // The descriptors of the structures in replies are checked through it before a reply is read.
  objptr_t<IServiceLocator> m_locator;
  std::uint64_t m_handle = kNoHandle;
  std::atomic<std::int32_t> m_refCount{1};
};

// The base of the proxy class of interface I.
template <class I>
class ProxyFor : public I, public ProxyBase {
 public:
  using interface_type = I;

 protected:
  // The remote call of method Method whose parameters the tags describe; the peer's result
  // code, or the failure of the call.
  template <std::uint16_t Method, class... Tags, class... Args>
  result_t CallMethod(Args&&... args) noexcept {
    result_t result = sOk;
    typename ArgumentsAbstraction<Tags...>::Instance arguments(&result, std::forward<Args>(args)...);
    const result_t r = SyncMethodProxy(iid_of<I>, Method, arguments);
    return r < 0 ? r : result;
  }

  // Every id is asked of the peer, the proxy's own included.
  result_t QueryProxyInterface(iid_t iid, void** out) noexcept { return InternalQueryInterface(iid, out); }
};

namespace detail {

// The creatable proxy: P (derived from ProxyFor<I>) with the object methods.
template <class P>
class ProxyObject final : public P {
 public:
  using interface_type = typename P::interface_type;

  // Allocates the proxy through the context's allocator and initialises it; *out receives
  // the interface pointer with one reference. A failed initialisation destroys the proxy
  // without asking any stub registry.
  static result_t Create(const ProxyCreationContext& context, void** out) noexcept {
    if (!out || !context.allocator) return eInvalidArgument;
    *out = nullptr;
    void* memory = context.allocator->Allocate(static_cast<std::uint32_t>(sizeof(ProxyObject)));
    if (!memory) return eOutOfMemory;
    ProxyObject* proxy = ::new (memory) ProxyObject();
    // The memory goes back to the allocator that gave it, whatever InitProxy kept.
    objptr_t<IAllocator> allocator(context.allocator);
    const result_t r = proxy->InitProxy(context);
    if (r < 0) {
      proxy->~ProxyObject();
      allocator->Free(memory);
      return r;
    }
    *out = static_cast<interface_type*>(proxy);
    return r;
  }

  std::uint32_t AddRef() noexcept override { return this->AddRefProxy(); }

  std::uint32_t Release() noexcept override {
    std::uint32_t count = 0;
    if (!this->ReleaseProxy(&count)) return count;
    objptr_t<IAllocator> allocator(this->ProxyAllocator());
    this->~ProxyObject();
    allocator->Free(this);
    return 0;
  }

  result_t QueryInterface(iid_t iid, void** out) noexcept override { return this->P::QueryProxyInterface(iid, out); }

 private:
  ProxyObject() noexcept = default;
  ~ProxyObject() = default;
};

}  // namespace detail

}  // namespace oxa::remoting
