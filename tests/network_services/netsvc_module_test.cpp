// libnetsvc opened by path as a host opens it: its two exports, the class ids it serves
// and its live-object count.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>

#include "dns_resolver/dns_resolver.h"
#include "oxa/ifactory_registry.h"
#include "oxa/module_entry.h"
#include "oxa/rtl/object_client.h"
#include "support/service_locator.h"

namespace network_services {
namespace {

class NetsvcModule : public ::testing::Test {
 protected:
  void SetUp() override {
    module = ::dlopen(NETSVC_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(module) << ::dlerror();
    getFactory = reinterpret_cast<oxa::GetObjectFactoryFn>(::dlsym(module, oxa::kGetObjectFactoryName));
    canUnload = reinterpret_cast<oxa::CanUnloadModuleFn>(::dlsym(module, oxa::kCanUnloadModuleName));
    ASSERT_TRUE(getFactory && canUnload);
  }
  void TearDown() override {
    if (module) ::dlclose(module);
  }

  void* module = nullptr;
  oxa::GetObjectFactoryFn getFactory = nullptr;
  oxa::CanUnloadModuleFn canUnload = nullptr;
  oxa::test::ServiceLocator locator;
};

TEST_F(NetsvcModule, ClassIdsNotServedGiveNotImplementedAndNoFactory) {
  // An unknown id, and ids of the module's classes that are not part of it yet.
  for (oxa::clsid_t clsid :
       {0x12345678u, 0u, 0x5284bbc5u, 0x69dcd555u, 0xd7eb7d14u, 0x38255634u, 0xb4cb1e28u, 0xe9117943u, 0x618fa0f7u}) {
    SCOPED_TRACE(testing::Message() << std::hex << clsid);
    auto* out = reinterpret_cast<oxa::IObjectFactory*>(8);
    EXPECT_EQ(getFactory(&locator, clsid, &out), oxa::eNotImplemented);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(canUnload(), 0);
  EXPECT_EQ(locator.refs.load(), 0);
}

// A factory registry over the module's own class factories, as a host registers them.
class ModuleRegistry : public oxa::test::Counted<oxa::IFactoryRegistry> {
 public:
  explicit ModuleRegistry(oxa::GetObjectFactoryFn getFactory) : getFactory_(getFactory) {}
  oxa::result_t RegisterClassFactory(oxa::clsid_t, oxa::IObjectFactory*) override { return oxa::eNotImplemented; }
  oxa::result_t UnregisterClassFactory(oxa::clsid_t) override { return oxa::eNotImplemented; }
  oxa::result_t GetClassFactory(oxa::clsid_t clsid, oxa::IObjectFactory** out) override {
    const oxa::result_t r = getFactory_(nullptr, clsid, out);
    return r == oxa::eNotImplemented ? oxa::eNotFound : r;
  }

 private:
  oxa::GetObjectFactoryFn getFactory_;
};

TEST_F(NetsvcModule, ServesTheDnsClassesAndCountsTheirObjects) {
  EXPECT_EQ(canUnload(), 0);
  {
    for (oxa::clsid_t clsid : {dns_resolver::kClsidForwardResolver, dns_resolver::kClsidReverseLookuper,
                               dns_resolver::kClsidDnsResolverCache}) {
      SCOPED_TRACE(testing::Message() << std::hex << clsid);
      oxa::objptr_t<oxa::IObjectFactory> first;
      oxa::objptr_t<oxa::IObjectFactory> second;
      ASSERT_EQ(getFactory(&locator, clsid, first.receive_typed()), oxa::sOk);
      ASSERT_EQ(getFactory(&locator, clsid, second.receive_typed()), oxa::sOk);
      EXPECT_NE(first.get(), second.get());
      EXPECT_EQ(canUnload(), 1);
    }
    EXPECT_EQ(canUnload(), 0);

    oxa::objptr_t<oxa::IObjectFactory> forwardFactory;
    ASSERT_EQ(getFactory(&locator, dns_resolver::kClsidForwardResolver, forwardFactory.receive_typed()), oxa::sOk);
    oxa::objptr_t<dns_resolver::IForwardResolver> plain;
    ASSERT_EQ(forwardFactory->CreateInstance(&locator, oxa::iid_of<dns_resolver::IForwardResolver>, plain.receive()),
              oxa::sOk);
    forwardFactory.reset();
    dns_resolver::address_list_t list;
    ASSERT_EQ(plain->Resolve(oxa::string16_t(u"127.0.0.1"), nullptr, list), oxa::sOk);
    EXPECT_EQ(canUnload(), 1);
  }
  EXPECT_EQ(canUnload(), 0);
  EXPECT_EQ(locator.refs.load(), 0);
}

TEST_F(NetsvcModule, ResolverFactoryIsOneStaticObjectThatWrapsPlainResolversWithTheLocatorsCache) {
  oxa::IObjectFactory* factory = nullptr;
  oxa::IObjectFactory* again = nullptr;
  ASSERT_EQ(getFactory(&locator, dns_resolver::kClsidCachedDnsResolverFactory, &factory), oxa::sOk);
  ASSERT_EQ(getFactory(&locator, dns_resolver::kClsidCachedDnsResolverFactory, &again), oxa::sOk);
  EXPECT_EQ(factory, again);
  for (int i = 0; i < 3; ++i) factory->Release();
  EXPECT_EQ(canUnload(), 0);  // the static factory is not counted

  oxa::objptr_t<oxa::IObject> none;
  EXPECT_EQ(factory->CreateInstance(&locator, 0x12345678u, none.receive()), oxa::eNoInterface);

  ModuleRegistry registry(getFactory);
  oxa::objptr_t<oxa::IObjectFactory> cacheFactory;
  ASSERT_EQ(getFactory(&locator, dns_resolver::kClsidDnsResolverCache, cacheFactory.receive_typed()), oxa::sOk);
  oxa::objptr_t<dns_resolver::IDnsResolverCache> cache;
  ASSERT_EQ(cacheFactory->CreateInstance(&locator, oxa::iid_of<dns_resolver::IDnsResolverCache>, cache.receive()),
            oxa::sOk);
  locator.services = {{oxa::iid_of<oxa::IFactoryRegistry>, &registry},
                      {oxa::iid_of<dns_resolver::IDnsResolverCache>, cache.get()}};
  {
    oxa::objptr_t<dns_resolver::IForwardResolver> first;
    oxa::objptr_t<dns_resolver::IForwardResolver> second;
    ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<dns_resolver::IForwardResolver>, first.receive()),
              oxa::sOk);
    ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<dns_resolver::IForwardResolver>, second.receive()),
              oxa::sOk);
    EXPECT_NE(first.get(), second.get());
    dns_resolver::address_list_t list;
    ASSERT_EQ(first->Resolve(oxa::string16_t(u"127.0.0.1"), nullptr, list), oxa::sOk);
    locator.tracer.Clear();
    ASSERT_EQ(second->Resolve(oxa::string16_t(u"127.0.0.1"), nullptr, list), oxa::sOk);
    EXPECT_TRUE(locator.tracer.Has(oxa::ITracer::kInfo, "dnscache\tfound in cache"));

    oxa::objptr_t<dns_resolver::IReverseLookuper> reverse;
    ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<dns_resolver::IReverseLookuper>, reverse.receive()),
              oxa::sOk);
  }
  cacheFactory.reset();
  cache.reset();
  locator.services.clear();
  EXPECT_EQ(canUnload(), 0);
  EXPECT_EQ(registry.refs.load(), 0);
}

}  // namespace
}  // namespace network_services
