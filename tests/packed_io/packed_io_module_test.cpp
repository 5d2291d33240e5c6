// libunsqueeze as a host loads it: its exports, the factory of its one class, and when it
// may be unloaded.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "oxa/module_entry.h"
#include "packed_io/squeezer.h"
#include "packed_io/src/packed_io_interfaces.h"
#include "support/service_locator.h"

namespace packed_io {
namespace {

TEST(PackedIoModule, ServesThePackedIoFactory) {
  void* module = ::dlopen(UNSQUEEZE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(module) << ::dlerror();
  auto getFactory = reinterpret_cast<oxa::GetObjectFactoryFn>(::dlsym(module, oxa::kGetObjectFactoryName));
  auto canUnload = reinterpret_cast<oxa::CanUnloadModuleFn>(::dlsym(module, oxa::kCanUnloadModuleName));
  ASSERT_TRUE(getFactory && canUnload);
  oxa::test::ServiceLocator locator;
  {
    oxa::IObjectFactory* classFactory = reinterpret_cast<oxa::IObjectFactory*>(0x1);
    EXPECT_EQ(getFactory(&locator, 0x12345678u, &classFactory), oxa::eNotImplemented);
    EXPECT_EQ(classFactory, nullptr);
    EXPECT_EQ(canUnload(), 0);

    ASSERT_EQ(getFactory(&locator, kPackedIoFactoryClassId, &classFactory), oxa::sOk);
    EXPECT_EQ(canUnload(), 1);
    IPackedIOFactory* factory = nullptr;
    ASSERT_EQ(classFactory->CreateInstance(&locator, oxa::iid_of<IPackedIOFactory>,
                                           reinterpret_cast<void**>(&factory)),
              oxa::sOk);
    classFactory->Release();
    EXPECT_EQ(canUnload(), 1);

    // The factory works through the module's own copy of the runtime.
    const test::Bytes container = test::Squeeze({'o', 'k'});
    oxa::IIO* source = nullptr;
    IPackedIOFactoryStrict* strict = nullptr;
    ASSERT_EQ(factory->QueryInterface(oxa::iid_of<IPackedIOFactoryStrict>, reinterpret_cast<void**>(&strict)),
              oxa::sOk);
    // A memory IO of the module over the container's bytes: unpack a container that holds
    // the container, then unpack that.
    const test::Bytes outer = test::Squeeze(container);
    class Bytes : public oxa::test::Counted<oxa::IIO> {
     public:
      explicit Bytes(const test::Bytes& b) : data(b) {}
      oxa::result_t Read(void* buffer, std::uint32_t size, std::uint32_t* read) override {
        const std::uint32_t n = std::min<std::uint32_t>(size, static_cast<std::uint32_t>(data.size()));
        std::memcpy(buffer, data.data(), n);
        *read = n;
        return oxa::sOk;
      }
      oxa::result_t Write(const void*, std::uint32_t, std::uint32_t*) override { return oxa::eNotSupported; }
      oxa::result_t Seek(std::uint32_t, std::int64_t, std::uint64_t*) override { return oxa::eNotSupported; }
      oxa::result_t GetPosition(std::uint64_t*) override { return oxa::eNotSupported; }
      oxa::result_t GetSize(std::uint64_t* s) override {
        *s = data.size();
        return oxa::sOk;
      }
      oxa::result_t SetSize(std::uint64_t) override { return oxa::eNotSupported; }
      oxa::result_t Flush() override { return oxa::eNotSupported; }
      test::Bytes data;
    } outerIo(outer);
    ASSERT_EQ(factory->UnpackIo(&outerIo, &source), oxa::sOk);
    oxa::IIO* inner = nullptr;
    ASSERT_EQ(strict->UnpackIo(source, &inner), oxa::sOk);
    std::uint64_t size = 0;
    EXPECT_EQ(inner->GetSize(&size), oxa::sOk);
    EXPECT_EQ(size, 2u);
    char text[2] = {};
    std::uint32_t count = 0;
    EXPECT_EQ(inner->Read(text, 2, &count), oxa::sOk);
    EXPECT_EQ(std::string(text, 2), "ok");

    inner->Release();
    source->Release();
    strict->Release();
    EXPECT_EQ(canUnload(), 1);
    factory->Release();
  }
  EXPECT_EQ(canUnload(), 0);
  EXPECT_EQ(locator.allocator.live.load(), 0);
  ::dlclose(module);
}

}  // namespace
}  // namespace packed_io
