// libnetsvc opened by path as a host opens it: its two exports, the class ids it serves
// and its live-object count.

#include <dlfcn.h>
#include <gtest/gtest.h>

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
  for (oxa::clsid_t clsid : {0x12345678u, 0u, 0x5284bbc5u, 0x69dcd555u, 0xd7eb7d14u, 0x38255634u, 0xb4cb1e28u,
                             0xe9117943u, 0x618fa0f7u}) {
    SCOPED_TRACE(testing::Message() << std::hex << clsid);
    auto* out = reinterpret_cast<oxa::IObjectFactory*>(8);
    EXPECT_EQ(getFactory(&locator, clsid, &out), oxa::eNotImplemented);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(canUnload(), 0);
  EXPECT_EQ(locator.refs.load(), 0);
}

}  // namespace
}  // namespace network_services
