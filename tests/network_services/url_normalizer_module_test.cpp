// libnetsvc opened by path serves the URL normalizer under its class id: the factory makes
// a working object, and the module may be unloaded once the object and factory are gone.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "network_services/iurl_normalizer.h"
#include "oxa/iobject_factory.h"
#include "oxa/module_entry.h"
#include "oxa/rtl/object_client.h"
#include "support/service_locator.h"

namespace network_services {
namespace {

TEST(UrlNormalizerModule, ServesTheNormalizerByClassId) {
  void* module = ::dlopen(NETSVC_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(module) << ::dlerror();
  auto getFactory = reinterpret_cast<oxa::GetObjectFactoryFn>(::dlsym(module, oxa::kGetObjectFactoryName));
  auto canUnload = reinterpret_cast<oxa::CanUnloadModuleFn>(::dlsym(module, oxa::kCanUnloadModuleName));
  ASSERT_TRUE(getFactory && canUnload);
  {
    oxa::test::ServiceLocator locator;
    oxa::objptr_t<oxa::IObjectFactory> factory;
    ASSERT_EQ(getFactory(&locator, kUrlNormalizerClassId, factory.receive_typed()), oxa::sOk);
    ASSERT_TRUE(factory);
    oxa::objptr_t<IUrlNormalizer> normalizer;
    ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<IUrlNormalizer>, normalizer.receive()), oxa::sOk);
    EXPECT_EQ(canUnload(), 1);

    const std::string url = "HTTP://Host.Test/a/../b/";
    const std::uint32_t mode = Technical;
    oxa::string8_t out;
    EXPECT_EQ(normalizer->Normalize(url.data(), url.size(), &mode, out), oxa::sOk);
    EXPECT_EQ(std::string(out.data(), out.size()), "http://host.test/b");
    normalizer.reset();
    factory.reset();
    EXPECT_EQ(locator.allocator.live.load(), 0);
  }
  EXPECT_EQ(canUnload(), 0);
  ::dlclose(module);
}

}  // namespace
}  // namespace network_services
