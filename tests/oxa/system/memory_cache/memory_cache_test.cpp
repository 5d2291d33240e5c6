#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cache_fakes.h"
#include "support/manual_clock.h"
#include "support/service_locator.h"
#include "oxa/idata_source.h"
#include "oxa/imemory_cache_manager.h"
#include "oxa/imemory_cache_manager_constructor.h"
#include "oxa/imemory_cache_manager_constructor2.h"
#include "oxa/imemory_cache_manager_settings.h"
#include "oxa/imemory_cache_manager_settings2.h"
#include "oxa/iobject_factory.h"
#include "oxa/system/memory_cache_manager_factory.h"

namespace {

using cache_test::MemorySource;
using oxa::objptr_t;

constexpr std::uint32_t kSector = 4096;

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
  return bytes;
}

class MemoryCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    objptr_t<oxa::IObjectFactory> factory;
    ASSERT_EQ(oxa::CreateMemoryCacheManagerFactory(&locator, oxa::iid_of<oxa::IObjectFactory>, factory.receive()), 0);
    ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::IMemoryCacheManager>, manager.receive()), 0);
  }

  void TearDown() override {
    manager = nullptr;
    EXPECT_EQ(locator.allocator.live.load(), 0);  // every object went back to the allocator
  }

  void SetLimits(std::int64_t low, std::int64_t high, std::int32_t ageMs = 0) {
    objptr_t<oxa::IMemoryCacheManagerSettings2> settings;
    ASSERT_EQ(manager->QueryInterface(oxa::iid_of<oxa::IMemoryCacheManagerSettings2>, settings.receive()), 0);
    oxa::MemoryCacheSettings2 s{low, high, ageMs};
    ASSERT_EQ(settings->SetSettings(&s), 0);
  }

  objptr_t<oxa::IDataSource> Open(MemorySource& source, std::uint32_t privateSectors = 0, std::uint32_t flags = 0) {
    oxa::CachedSourceSettings settings{kSector, privateSectors, flags};
    objptr_t<oxa::IDataSource> cached;
    EXPECT_EQ(manager->CreateCachedSource(&settings, &source, cached.receive_typed()), 0);
    return cached;
  }

  static std::vector<std::uint8_t> Read(oxa::IDataSource* source, std::uint64_t position, std::size_t size,
                                        oxa::result_t expected = 0) {
    std::vector<std::uint8_t> bytes(size);
    oxa::IDataSource::byte_range_t range(bytes.data(), bytes.data() + size);
    EXPECT_EQ(source->Read(position, range), expected);
    bytes.resize(static_cast<std::size_t>(range.last - range.first));
    return bytes;
  }

  static oxa::result_t Write(oxa::IDataSource* source, std::uint64_t position, const std::vector<std::uint8_t>& bytes) {
    return source->Write(position, oxa::IDataSource::const_byte_range_t(bytes.data(), bytes.data() + bytes.size()));
  }

  oxa::test::ManualClock clock;
  oxa::datetime::ScopedClockProvider clockScope{clock};
  oxa::test::ServiceLocator locator;
  oxa::AutoObject<MemorySource> a, b;
  objptr_t<oxa::IMemoryCacheManager> manager;
};

TEST_F(MemoryCacheTest, ManagerAndSourceAnswerTheirInterfacesOnly) {
  struct Case {
    oxa::iid_t iid;
    bool answered;
  };
  for (const Case& c : {Case{0, true}, Case{0xa574505f, true}, Case{0xe6f54175, true}, Case{0x9b94957f, true},
                        Case{0x3a5cceff, true}, Case{0xdaf44635, true}, Case{0xda9951fc, false},
                        Case{0x12345678, false}}) {
    objptr_t<oxa::IObject> facet;
    EXPECT_EQ(manager->QueryInterface(c.iid, facet.receive()), c.answered ? 0 : oxa::eNoInterface) << std::hex << c.iid;
    EXPECT_EQ(facet.get() != nullptr, c.answered);
  }
  auto cached = Open(a);
  objptr_t<oxa::IObject> facet;
  EXPECT_EQ(cached->QueryInterface(0xda9951fc, facet.receive()), 0);
  EXPECT_EQ(cached->QueryInterface(0, facet.receive()), 0);
  EXPECT_EQ(cached->QueryInterface(0xa574505f, facet.receive()), oxa::eNoInterface);
  EXPECT_EQ(facet.get(), nullptr);
}

TEST_F(MemoryCacheTest, CreateCachedSourceRefusesInvalidArguments) {
  const oxa::CachedSourceSettings good{kSector, 0, 0};
  const oxa::CachedSourceSettings zeroSector{0, 0, 0};
  struct Case {
    const char* name;
    const oxa::CachedSourceSettings* settings;
    oxa::IDataSource* source;
    bool withOut;
    oxa::result_t expected;
  };
  const Case cases[] = {
      {"valid", &good, &a, true, 0},
      {"sector size 0", &zeroSector, &a, true, oxa::eInvalidArgument},
      {"no underlying source", &good, nullptr, true, oxa::eInvalidArgument},
      {"no settings", nullptr, &a, true, oxa::eInvalidArgument},
      {"no out pointer", &good, &a, false, oxa::eInvalidArgument},
  };
  for (const Case& c : cases) {
    objptr_t<oxa::IDataSource> cached;
    EXPECT_EQ(manager->CreateCachedSource(c.settings, c.source, c.withOut ? cached.receive_typed() : nullptr),
              c.expected)
        << c.name;
    EXPECT_EQ(cached.get() != nullptr, c.expected == 0) << c.name;
  }
}

TEST_F(MemoryCacheTest, SettingsKeepLimitsAndConvertTheAge) {
  objptr_t<oxa::IMemoryCacheManagerSettings2> s2;
  objptr_t<oxa::IMemoryCacheManagerSettings> s1;
  objptr_t<oxa::IMemoryCacheManagerConstructor2> c2;
  ASSERT_EQ(manager->QueryInterface(oxa::iid_of<oxa::IMemoryCacheManagerSettings2>, s2.receive()), 0);
  ASSERT_EQ(manager->QueryInterface(oxa::iid_of<oxa::IMemoryCacheManagerSettings>, s1.receive()), 0);
  ASSERT_EQ(manager->QueryInterface(oxa::iid_of<oxa::IMemoryCacheManagerConstructor2>, c2.receive()), 0);

  oxa::MemoryCacheSettings2 in{1000, 0xFFFFFFFF, 1500};
  ASSERT_EQ(c2->Init(&in), 0);
  oxa::MemoryCacheSettings old{};
  ASSERT_EQ(s1->GetSettings(&old), 0);
  EXPECT_EQ(old.minimumCacheSize, 1000u);
  EXPECT_EQ(old.maximumCacheSize, 0xFFFFFFFFu);
  EXPECT_EQ(old.shrinkAgeLimit, 15000000u);  // 1500 ms in 100-ns units

  // Limits of 4 GiB and more do not fit the 32-bit budget and change nothing.
  for (std::int64_t tooLarge : {std::int64_t{0x100000000}, std::int64_t{-1}}) {
    oxa::MemoryCacheSettings2 bad{0, tooLarge, 1};
    EXPECT_EQ(s2->SetSettings(&bad), oxa::eOutOfMemory);
    oxa::MemoryCacheSettings2 bad2{tooLarge, 0, 1};
    EXPECT_EQ(s2->SetSettings(&bad2), oxa::eOutOfMemory);
  }
  oxa::MemoryCacheSettings2 out{};
  ASSERT_EQ(s2->GetSettings(&out), 0);
  EXPECT_EQ(out.minimumCacheSize, 1000);
  EXPECT_EQ(out.maximumCacheSize, 0xFFFFFFFF);
  EXPECT_EQ(out.shrinkAgeLimit, 1500);

  // The older form stores the age as given.
  oxa::MemoryCacheSettings older{1, 2, 12345};
  ASSERT_EQ(s1->SetSettings(&older), 0);
  ASSERT_EQ(s1->GetSettings(&old), 0);
  EXPECT_EQ(old.shrinkAgeLimit, 12345u);
  ASSERT_EQ(s2->GetSettings(&out), 0);
  EXPECT_EQ(out.shrinkAgeLimit, 1);
}

TEST_F(MemoryCacheTest, WithoutLimitsEveryTransferGoesToTheUnderlyingSource) {
  a.data = Pattern(3 * kSector, 1);
  auto cached = Open(a);
  EXPECT_EQ(Read(cached.get(), 5000, 300), std::vector<std::uint8_t>(a.data.begin() + 5000, a.data.begin() + 5300));
  EXPECT_EQ(locator.tracer.Count(": fallback load from 5000, 300 bytes"), 1);

  const auto bytes = Pattern(10, 99);
  ASSERT_EQ(Write(cached.get(), 100, bytes), 0);
  EXPECT_EQ(locator.tracer.Count(": fallback write to 100, 10 bytes"), 1);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), a.data.begin() + 100));
  EXPECT_EQ(Read(cached.get(), 100, 10), bytes);
}

TEST_F(MemoryCacheTest, ReadsDeliverOnlyTheBytesOfTheData) {
  SetLimits(0, 16 * kSector);
  a.data = Pattern(10000, 3);
  auto cached = Open(a);
  struct Case {
    std::uint64_t position;
    std::size_t asked;
    std::size_t delivered;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{10000, 10, 0}, Case{1u << 30, 1, 0}, Case{9990, 100, 10},
                        Case{4000, 200, 200}, Case{0, 10000, 10000}}) {
    const auto got = Read(cached.get(), c.position, c.asked);
    ASSERT_EQ(got.size(), c.delivered) << c.position;
    EXPECT_TRUE(std::equal(got.begin(), got.end(), a.data.begin() + c.position)) << c.position;
  }
  // Every sector came from the underlying source once.
  EXPECT_EQ(a.reads.load(), 3);
}

TEST_F(MemoryCacheTest, WritingBeyondTheEndGrowsTheDataAndTheGapReadsAsZeros) {
  SetLimits(0, 16 * kSector);
  auto cached = Open(a);
  const auto bytes = Pattern(4, 50);
  ASSERT_EQ(Write(cached.get(), kSector + 100, bytes), 0);
  std::uint64_t size = 0;
  ASSERT_EQ(cached->GetSize(&size), 0);
  EXPECT_EQ(size, kSector + 104);

  std::vector<std::uint8_t> expected(kSector + 104, 0);
  std::copy(bytes.begin(), bytes.end(), expected.begin() + kSector + 100);
  EXPECT_EQ(Read(cached.get(), 0, kSector + 200), expected);
  EXPECT_TRUE(a.data.empty());  // nothing written back yet

  ASSERT_EQ(cached->Flush(), 0);
  EXPECT_EQ(a.data, expected);
  EXPECT_EQ(a.flushes.load(), 1);
}

TEST_F(MemoryCacheTest, ASourceThatNeedsASectorTakesOneFromAnotherSource) {
  SetLimits(0, 2 * kSector);
  a.data = Pattern(4 * kSector, 1);
  b.data = Pattern(4 * kSector, 2);
  auto ca = Open(a);
  auto cb = Open(b);
  Read(ca.get(), 0, 2 * kSector);
  ASSERT_EQ(a.reads.load(), 2);

  EXPECT_EQ(Read(cb.get(), 0, 10), std::vector<std::uint8_t>(b.data.begin(), b.data.begin() + 10));
  EXPECT_EQ(b.reads.load(), 1);
  EXPECT_EQ(locator.tracer.Count("fallback"), 0);

  // The victim search gave up sector 1 of the first source (nearest the middle).
  Read(ca.get(), 0, 10);
  EXPECT_EQ(a.reads.load(), 2);
  EXPECT_EQ(Read(ca.get(), kSector, 10), std::vector<std::uint8_t>(a.data.begin() + kSector, a.data.begin() + kSector + 10));
  EXPECT_EQ(a.reads.load(), 3);
}

TEST_F(MemoryCacheTest, PrivateSectorsAreNeverTakenByOtherSources) {
  SetLimits(0, 2 * kSector);
  a.data = Pattern(4 * kSector, 1);
  b.data = Pattern(4 * kSector, 2);
  auto ca = Open(a, /*privateSectors=*/2);
  auto cb = Open(b);
  Read(ca.get(), 0, 2 * kSector);

  // No budget can be made: the other source reads straight from its underlying source.
  EXPECT_EQ(Read(cb.get(), 0, 10), std::vector<std::uint8_t>(b.data.begin(), b.data.begin() + 10));
  EXPECT_EQ(locator.tracer.Count(": Cannot allocate required sector"), 1);
  EXPECT_EQ(locator.tracer.Count(": fallback load from 0, 10 bytes"), 1);
  Read(ca.get(), 0, 2 * kSector);
  EXPECT_EQ(a.reads.load(), 2);
}

TEST_F(MemoryCacheTest, ShrinkDropsNonPrivateSectorsOlderThanTheAgeLimit) {
  struct Case {
    std::int32_t ageMs;
    std::int64_t secondsLater;
    int reloads;  // of the three sectors read before the shrink
  };
  for (const Case& c : {Case{0, 1, 2}, Case{10000, 1, 0}, Case{10000, 11, 2}}) {
    SCOPED_TRACE(c.ageMs);
    SetLimits(0, 16 * kSector, c.ageMs);
    MemorySource& source = (c.ageMs == 0) ? a : b;
    source.data = Pattern(3 * kSector, 5);
    auto cached = Open(source, /*privateSectors=*/1);
    Read(cached.get(), 0, 3 * kSector);
    clock.seconds += c.secondsLater;
    ASSERT_EQ(manager->ShrinkUsedMemory(), 0);
    const int before = source.reads.load();
    EXPECT_EQ(Read(cached.get(), 0, 3 * kSector), source.data);
    EXPECT_EQ(source.reads.load() - before, c.reloads);
    cached = nullptr;
    source.reads = 0;
    source.data.clear();
  }
}

TEST_F(MemoryCacheTest, LoweringTheHighLimitBelowTheAllocationShrinksAtOnce) {
  SetLimits(0, 16 * kSector);
  a.data = Pattern(4 * kSector, 1);
  auto cached = Open(a);
  Read(cached.get(), 0, 4 * kSector);
  clock.seconds += 1;
  locator.tracer.Clear();
  SetLimits(0, kSector);
  EXPECT_EQ(locator.tracer.Count("cache\tshrink memory: allocated=16384, private=0"), 1);
  // Every sector was used before now: all four go.
  EXPECT_EQ(locator.tracer.Count("ShrinkUsedMemory: compacted to 0"), 1);
}

TEST_F(MemoryCacheTest, DirtySectorsAreWrittenBackOnCloseUnlessTheSourceSaysNot) {
  struct Case {
    std::uint32_t flags;
    bool writtenBack;
  };
  for (const Case& c : {Case{0, true}, Case{oxa::CachedSourceSettings::kNoFlushOnClose, false}}) {
    SetLimits(0, 16 * kSector);
    a.data = Pattern(kSector, 1);
    const auto original = a.data;
    auto cached = Open(a, 0, c.flags);
    ASSERT_EQ(Write(cached.get(), 10, {1, 2, 3}), 0);
    cached = nullptr;
    EXPECT_EQ(a.data != original, c.writtenBack) << c.flags;
  }
}

TEST_F(MemoryCacheTest, FailuresOfTheUnderlyingSourceReturnTheirCode) {
  SetLimits(0, 16 * kSector);
  a.data = Pattern(2 * kSector, 1);
  auto cached = Open(a);

  a.failReads = oxa::eMediaError;
  Read(cached.get(), 0, 10, oxa::eMediaError);
  EXPECT_EQ(locator.tracer.Count(": Cannot read sector from file. error=0x80000059"), 1);
  // The sector was not kept half-loaded: it loads again once the source recovers.
  a.failReads = 0;
  EXPECT_EQ(Read(cached.get(), 0, 10), std::vector<std::uint8_t>(a.data.begin(), a.data.begin() + 10));

  ASSERT_EQ(Write(cached.get(), 0, {9}), 0);
  a.failWrites = oxa::eOutOfSpace;
  EXPECT_EQ(cached->Flush(), oxa::eOutOfSpace);
  EXPECT_EQ(locator.tracer.Count("SaveSector@"), 1);
  a.failWrites = 0;
  EXPECT_EQ(cached->Flush(), 0);
  EXPECT_EQ(a.data[0], 9);
}

TEST_F(MemoryCacheTest, ASectorTableThatCannotGrowEndsDirectTransfers) {
  // No limits: every transfer goes straight to the underlying source.
  a.data = Pattern(16, 1);
  oxa::CachedSourceSettings settings{1, 0, 0};  // one byte per sector: no table covers 2^63
  objptr_t<oxa::IDataSource> cached;
  ASSERT_EQ(manager->CreateCachedSource(&settings, &a, cached.receive_typed()), 0);
  EXPECT_EQ(Read(cached.get(), 8, 1), std::vector<std::uint8_t>{a.data[8]});

  EXPECT_EQ(Write(cached.get(), std::uint64_t{1} << 63, {1}), oxa::eOutOfMemory);
  EXPECT_EQ(locator.tracer.Count(": Cannot resize m_sectors - "), 1);
  // From now on a sector without memory ends the transfer instead of going direct.
  EXPECT_EQ(Read(cached.get(), 8, 1, oxa::eOutOfMemory).size(), 0u);
  // A write whose end does not fit in 64 bits is refused before anything changes.
  EXPECT_EQ(Write(cached.get(), ~std::uint64_t{0}, {1, 2}), oxa::eInvalidArgument);
}

TEST_F(MemoryCacheTest, WholeSectorModeTracesShortSectorsAndWritesWholeSectors) {
  SetLimits(0, 16 * kSector);
  a.data = Pattern(kSector + 904, 1);
  auto cached = Open(a, 0, oxa::CachedSourceSettings::kWholeSectors);
  EXPECT_EQ(Read(cached.get(), kSector, 2000).size(), 904u);
  EXPECT_EQ(locator.tracer.Count(": Cannot read full sector from file 4096!=904"), 1);

  ASSERT_EQ(Write(cached.get(), kSector, {7}), 0);
  ASSERT_EQ(cached->Flush(), 0);
  ASSERT_EQ(a.data.size(), 2u * kSector);
  EXPECT_EQ(a.data[kSector], 7);
  EXPECT_TRUE(std::all_of(a.data.begin() + kSector + 904, a.data.end(), [](std::uint8_t v) { return v == 0; }));
}

TEST_F(MemoryCacheTest, ABufferTakenFromAnotherSectorNeverShowsItsBytes) {
  for (std::uint32_t flags : {0u, oxa::CachedSourceSettings::kWholeSectors}) {
    SCOPED_TRACE(flags);
    SetLimits(0, kSector);
    a.data.assign(kSector, 0xAA);
    auto cached = Open(a, 0, flags);
    Read(cached.get(), 0, 1);
    // The second sector has to take the first one's buffer.
    ASSERT_EQ(Write(cached.get(), kSector + 10, {1}), 0);
    ASSERT_EQ(Write(cached.get(), kSector + 20, {2}), 0);
    EXPECT_EQ(locator.tracer.Count(": swap 0->4096"), 1);
    std::vector<std::uint8_t> expected(21, 0);
    expected[10] = 1;
    expected[20] = 2;
    EXPECT_EQ(Read(cached.get(), kSector, 100), expected);
    ASSERT_EQ(cached->Flush(), 0);
    EXPECT_TRUE(std::all_of(a.data.begin() + kSector, a.data.end(), [](std::uint8_t v) { return v <= 2; }));
    cached = nullptr;
    locator.tracer.Clear();
  }
}

TEST_F(MemoryCacheTest, ConcurrentSourcesUnderATightBudgetKeepTheirData) {
  SetLimits(0, 3 * kSector);
  constexpr int kThreads = 4;
  constexpr std::size_t kSize = 8 * kSector;
  std::vector<oxa::AutoObject<MemorySource>> sources(kThreads);
  std::vector<objptr_t<oxa::IDataSource>> cached;
  for (int t = 0; t < kThreads; ++t) {
    sources[t].data = Pattern(kSize, static_cast<std::uint8_t>(t * 40));
    cached.push_back(Open(sources[t], t == 0 ? 1 : 0));
  }
  std::vector<std::thread> threads;
  std::vector<int> mismatches(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(t);
      std::vector<std::uint8_t> shadow = sources[t].data;
      for (int i = 0; i < 300; ++i) {
        const std::size_t position = random() % (kSize - 64);
        const std::size_t length = 1 + random() % 64;
        if (random() % 3 == 0) {
          std::vector<std::uint8_t> bytes(length, static_cast<std::uint8_t>(random()));
          if (Write(cached[t].get(), position, bytes) != 0) ++mismatches[t];
          std::copy(bytes.begin(), bytes.end(), shadow.begin() + position);
        } else {
          const auto got = Read(cached[t].get(), position, length);
          if (!std::equal(got.begin(), got.end(), shadow.begin() + position) || got.size() != length)
            ++mismatches[t];
        }
        if (i % 100 == 0) manager->ShrinkUsedMemory();
      }
      if (cached[t]->Flush() != 0 || sources[t].data != shadow) ++mismatches[t];
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << t;
}

}  // namespace
