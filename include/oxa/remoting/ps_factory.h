// The proxy/stub factory of one interface: a factory object over the constant creator
// table of the interface's proxy and stub classes.
//
//   inline constexpr oxa::remoting::PSCreatorTable kICalcTable =
//       oxa::remoting::MakePSCreatorTable<ICalc_Proxy, ICalc_Stub>();
//   ... a module registry entry: {iid_of<ICalc>, &oxa::remoting::CreatePSFactoryFor<kICalcTable>}
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/ibinary_serializer.h"
#include "oxa/ipsfactory.h"
#include "oxa/remoting/proxy_base.h"
#include "oxa/remoting/stub_base.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa::remoting {

using ProxyCreator = result_t (*)(const ProxyCreationContext& context, void** out);
using StubCreator = result_t (*)(const StubCreationContext& context, IObjectStub2** out);

// The creators of one interface's proxy and stub.
struct PSCreatorTable {
  ProxyCreator proxyCreator;
  StubCreator stubCreator;
  iid_t iid;
};

// Both creators answer 0x80000043; interface id 0.
extern const PSCreatorTable kDefaultPSCreatorTable;

template <class Proxy, class Stub>
constexpr PSCreatorTable MakePSCreatorTable() noexcept {
  static_assert(iid_of<typename Proxy::interface_type> == iid_of<typename Stub::interface_type>,
                "the proxy and the stub serve one interface");
  return {&detail::ProxyObject<Proxy>::Create, &detail::StubObject<Stub>::Create,
          iid_of<typename Proxy::interface_type>};
}

namespace detail {

class PSFactoryImpl : public IPSFactory, public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IPSFactory>;

  // Takes the allocator and the tracer of the locator (a missing one throws
  // GetInterfaceException) and the locator itself.
  PSFactoryImpl(IServiceLocator* locator, const PSCreatorTable* table) noexcept(false);
  ~PSFactoryImpl();
  PSFactoryImpl(const PSFactoryImpl&) = delete;
  PSFactoryImpl& operator=(const PSFactoryImpl&) = delete;

  // 0x80000046 for a null out or connection, 0x80000001 for another interface id or a
  // missing service; otherwise the table's proxy creator.
  result_t CreateProxyObject(iid_t iid, IORPCConnection* connection, std::uint32_t handleLow,
                             std::uint32_t handleHigh, void** out) override;
  // 0x80000046 for a null out or object, 0x80000001 as above; otherwise the stub creator.
  result_t CreateStubObject(iid_t iid, IObject* object, IObjectStub2** out) override;

 private:
  // The locator's binary serializer, fetched on first use and then kept; null while the
  // locator has none (asked again next time).
  IBinarySerializer* Serializer() noexcept;

  std::atomic<IBinarySerializer*> m_serializer{nullptr};  // one reference once set
  const PSCreatorTable* m_table;
};

}  // namespace detail

// A new factory object over table; *out receives it with one reference. A failed
// construction is traced through the locator's tracer and returned.
result_t CreatePSFactory(IServiceLocator* locator, const PSCreatorTable& table, IPSFactory** out) noexcept;

// The factory creator of a module registry entry for Table.
template <const PSCreatorTable& Table>
result_t CreatePSFactoryFor(IServiceLocator* locator, IPSFactory** out) noexcept {
  return CreatePSFactory(locator, Table, out);
}

}  // namespace oxa::remoting
