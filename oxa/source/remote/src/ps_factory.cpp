#include "oxa/remoting/ps_factory.h"

#include "oxa/rtl/object.h"

namespace oxa::remoting {

namespace {

result_t NoProxyCreator(const ProxyCreationContext&, void** out) {
  if (out) *out = nullptr;
  return eNotImplemented;
}

result_t NoStubCreator(const StubCreationContext&, IObjectStub2** out) {
  if (out) *out = nullptr;
  return eNotImplemented;
}

}  // namespace

constinit const PSCreatorTable kDefaultPSCreatorTable = {&NoProxyCreator, &NoStubCreator, 0};

namespace detail {

PSFactoryImpl::PSFactoryImpl(IServiceLocator* locator, const PSCreatorTable* table)
    : ObjectRootEx(locator), m_table(table ? table : &kDefaultPSCreatorTable) {}

PSFactoryImpl::~PSFactoryImpl() {
  if (IBinarySerializer* serializer = m_serializer.exchange(nullptr)) serializer->Release();
}

IBinarySerializer* PSFactoryImpl::Serializer() noexcept {
  if (IBinarySerializer* held = m_serializer.load(std::memory_order_acquire)) return held;
  IServiceLocator* locator = GetServiceLocator();
  if (!locator) return nullptr;
  objptr_t<IBinarySerializer> fetched;
  if (locator->GetInterface(iid_of<IBinarySerializer>, 0, fetched.receive()) < 0 || !fetched) return nullptr;
  // Of two first uses the one that publishes first wins; the other gives its reference back.
  IBinarySerializer* expected = nullptr;
  if (m_serializer.compare_exchange_strong(expected, fetched.get(), std::memory_order_acq_rel)) return fetched.detach();
  return expected;
}

result_t PSFactoryImpl::CreateProxyObject(iid_t iid, IORPCConnection* connection, std::uint32_t handleLow,
                                          std::uint32_t handleHigh, void** out) {
  if (!out || !connection) return eInvalidArgument;
  *out = nullptr;
  if (iid != m_table->iid) return eNoInterface;
  const ProxyCreationContext context{GetServiceLocator(), GetAllocator(), GetTracer(), Serializer(), connection,
                                     (std::uint64_t(handleHigh) << 32) | handleLow};
  if (!context.locator || !context.allocator || !context.tracer || !context.serializer) return eNoInterface;
  return m_table->proxyCreator(context, out);
}

result_t PSFactoryImpl::CreateStubObject(iid_t iid, IObject* object, IObjectStub2** out) {
  if (!out || !object) return eInvalidArgument;
  *out = nullptr;
  if (iid != m_table->iid) return eNoInterface;
  const StubCreationContext context{GetServiceLocator(), GetAllocator(), GetTracer(), Serializer(), object};
  if (!context.locator || !context.allocator || !context.tracer || !context.serializer) return eNoInterface;
  return m_table->stubCreator(context, out);
}

}  // namespace detail

result_t CreatePSFactory(IServiceLocator* locator, const PSCreatorTable& table, IPSFactory** out) noexcept {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  Object<detail::PSFactoryImpl, SimpleObjectFactory>* factory = nullptr;
  const result_t r = Object<detail::PSFactoryImpl, SimpleObjectFactory>::Create(locator, &factory, &table);
  if (r < 0) return r;
  *out = factory;
  return r;
}

}  // namespace oxa::remoting
