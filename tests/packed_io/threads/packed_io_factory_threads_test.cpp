// One packed IO factory used from several threads at once: each thread unpacks its own
// containers (sound and damaged) through the same factory and gets its own memory IO.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "packed_io/squeezer.h"
#include "packed_io/src/factory_impl.h"
#include "packed_io/src/mem_io_impl.h"
#include "support/run_on_threads.h"
#include "support/service_locator.h"

namespace packed_io {
namespace {

TEST(PackedIoFactoryThreads, UnpacksOnManyThreadsAtOnce) {
  oxa::test::ServiceLocator locator;
  IPackedIOFactory* factory = nullptr;
  ASSERT_EQ(oxa::CreateObjectInstance<oxa::default_object_t<FactoryImpl>>(
                &locator, oxa::iid_of<IPackedIOFactory>, reinterpret_cast<void**>(&factory)),
            oxa::sOk);
  constexpr int kThreads = 8;
  constexpr int kRounds = 50;
  std::atomic<int> wrong{0};
  oxa::test::RunOnThreads(kThreads, [&](int t) {
    const test::Bytes data(100 + t, static_cast<std::uint8_t>('a' + t));
    const test::Bytes container = test::Squeeze(data);
    test::Bytes damaged = container;
    damaged[20] ^= 1;
    for (int round = 0; round < kRounds; ++round) {
      const bool sound = round % 2 == 0;
      const test::Bytes& bytes = sound ? container : damaged;
      oxa::IIO* source = nullptr;
      if (oxa::Failed(CreateMemIo(&locator, ByteVector(bytes.begin(), bytes.end()), &source))) {
        ++wrong;
        continue;
      }
      oxa::IIO* io = nullptr;
      const oxa::result_t r = factory->UnpackIo(source, &io);
      source->Release();
      if (r != (sound ? oxa::sOk : oxa::sFalse)) {
        ++wrong;
        continue;
      }
      std::uint64_t size = 0;
      io->GetSize(&size);
      if (size != (sound ? data.size() : bytes.size())) ++wrong;
      io->Release();
    }
  });
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(locator.tracer.Count("pkdio\tInput IO is corrupted"), kThreads * kRounds / 2);
  factory->Release();
  EXPECT_EQ(locator.allocator.live.load(), 0);
}

}  // namespace
}  // namespace packed_io
