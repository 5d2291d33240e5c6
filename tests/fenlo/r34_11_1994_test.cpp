// GOST R 34.11-94 hash: the published example digests, the message framing of final
// (padding, the empty message, the length block), the start vector and the refusals.
#include "fenlo/r34_11_1994.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fenlo/lmath.h"
#include "gost_sboxes.h"

namespace {

using Digest = std::vector<uint8_t>;

Digest FromHex(const std::string& hex) {
  Digest out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

Digest Bytes(const std::string& text) { return Digest(text.begin(), text.end()); }

// The hash only records the random source; any distinct address serves.
struct Hasher {
  alignas(8) unsigned char random_storage[128] = {};
  RANDOM_CTX* random = reinterpret_cast<RANDOM_CTX*>(random_storage);
  PERM unit;
  R34_11_1994_CTX ctx{};

  explicit Hasher(PERM u = fenlo_test::TestUnit()) : unit(u) {}

  void Init(const uint8_t* start = nullptr) {
    ASSERT_EQ(kFenloHashOk, Fenlo_R34_11_1994_clear(&ctx));
    ASSERT_EQ(kFenloHashOk, Fenlo_R34_11_1994_init(&ctx, &unit, random, start));
  }
  void Update(const Digest& data) {
    // An empty vector may have no storage; a missing pointer is refused even for 0 bytes.
    static const uint8_t kNone = 0;
    const uint8_t* bytes = data.empty() ? &kNone : data.data();
    ASSERT_EQ(kFenloHashOk, Fenlo_R34_11_1994_update(&ctx, bytes, int32_t(data.size())));
  }
  Digest Final() {
    Digest d(32);
    EXPECT_EQ(kFenloHashOk, Fenlo_R34_11_1994_final(&ctx, d.data()));
    return d;
  }
  Digest Of(const Digest& data) {
    Init();
    Update(data);
    return Final();
  }
};

// The step function alone, for framing that the tests spell out block by block.
struct Steps {
  PERM unit = fenlo_test::TestUnit();
  uint8_t h[32] = {};
  Steps() { Fenlo__InitGost(&unit, unit.table); }
  void Step(const Digest& block) {
    ASSERT_EQ(block.size(), 32u);
    Fenlo__Hash(unit.table, h, block.data());
  }
  Digest LengthBlock(uint32_t bits) {
    Digest b(32, 0);
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(bits >> (8 * i));
    return b;
  }
  Digest H() const { return Digest(h, h + 32); }
};

struct Vector {
  const char* name;
  PERM (*unit)();
  std::string message;
  const char* digest;  // digest bytes 0..31 in hex
};

// The example messages of the standard's annex under the test parameter set, and the same
// messages under the CryptoPro S-boxes; the digests as published (RFC 5831 and the common
// test suites of GOST R 34.11-94).
const Vector kVectors[] = {
    {"32 bytes, test set", fenlo_test::TestUnit, "This is message, length=32 bytes",
     "b1c466d37519b82e8319819ff32595e047a28cb6f83eff1c6916a815a637fffa"},
    {"50 bytes, test set", fenlo_test::TestUnit, "Suppose the original message has length = 50 bytes",
     "471aba57a60a770d3a76130635c1fbea4ef14de51f78b4ae57dd893b62f55208"},
    {"32 bytes, CryptoPro set", fenlo_test::CryptoProUnit, "This is message, length=32 bytes",
     "2cefc2f7b7bdc514e18ea57fa74ff357e7fa17d652c75f69cb1be7893ede48eb"},
    {"50 bytes, CryptoPro set", fenlo_test::CryptoProUnit, "Suppose the original message has length = 50 bytes",
     "c3730c5cbccacf915ac292676f21e8bd4ef75331d9405e5f1a61dc3130a65011"},
    {"abc, test set", fenlo_test::TestUnit, "abc",
     "f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d"},
    {"128 x U, test set", fenlo_test::TestUnit, std::string(128, 'U'),
     "53a3a3ed25180cef0c1d85a074273e551c25660a87062a52d926a9e8fe5733a4"},
};

TEST(R34_11_1994, PublishedDigests) {
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.name);
    Hasher hasher(v.unit());
    EXPECT_EQ(FromHex(v.digest), hasher.Of(Bytes(v.message)));
  }
}

// Any split of the input into updates, empty updates included, gives the same digest.
TEST(R34_11_1994, SplitUpdatesGiveTheSameDigest) {
  Digest message;
  for (int i = 0; i < 200; ++i) message.push_back(uint8_t(i * 7 + 3));
  Hasher whole;
  const Digest expected = whole.Of(message);

  const std::vector<std::vector<size_t>> splits = {
      {1}, {31}, {32}, {33}, {64, 0, 1}, {5, 27, 32, 100}, {199}, {0, 200}};
  for (const auto& split : splits) {
    Hasher parts;
    parts.Init();
    size_t pos = 0;
    for (size_t i = 0; pos < message.size(); ++i) {
      size_t n = i < split.size() ? split[i] : 13;
      n = std::min(n, message.size() - pos);
      parts.Update(Digest(message.begin() + long(pos), message.begin() + long(pos + n)));
      pos += n;
    }
    EXPECT_EQ(expected, parts.Final());
  }
}

// How final frames the message, spelled out with the step function: the last block padded
// at its high-order end, the length block in bits, the checksum of the padded blocks.
TEST(R34_11_1994, FinalFramesTheMessageBlockByBlock) {
  struct Case {
    const char* name;
    size_t size;
  };
  const Case cases[] = {{"empty", 0}, {"5 bytes", 5}, {"exactly one block", 32}, {"one block and 1", 33},
                        {"two blocks", 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Digest message(c.size);
    for (size_t i = 0; i < c.size; ++i) message[i] = uint8_t(0xA0 + i);

    Steps steps;
    Digest checksum(32, 0);
    if (c.size == 0) {
      steps.Step(Digest(32, 0));  // the empty message is one zero block
    }
    for (size_t pos = 0; pos < c.size; pos += 32) {
      Digest block(32, 0);
      std::copy(message.begin() + long(pos), message.begin() + long(std::min(pos + 32, c.size)), block.begin());
      steps.Step(block);
      Fenlo__add_LbC(32, checksum.data(), block.data());
    }
    steps.Step(steps.LengthBlock(uint32_t(c.size * 8)));
    steps.Step(checksum);

    Hasher hasher;
    EXPECT_EQ(steps.H(), hasher.Of(message));
  }
}

// Final leaves the context as it was: a second final repeats the digest and more updates
// continue the same message.
TEST(R34_11_1994, FinalDoesNotAdvanceTheContext) {
  const Digest first = Bytes("Suppose the original message ");
  const Digest rest = Bytes("has length = 50 bytes");
  Hasher hasher;
  hasher.Init();
  hasher.Update(first);
  const Digest partial = hasher.Final();
  EXPECT_EQ(partial, hasher.Final());
  hasher.Update(rest);
  EXPECT_EQ(FromHex("471aba57a60a770d3a76130635c1fbea4ef14de51f78b4ae57dd893b62f55208"), hasher.Final());
  Hasher direct;
  EXPECT_EQ(partial, direct.Of(first));
}

// A start vector sets H0 with each of its 4-byte groups reversed: chaining from an earlier
// digest does not resume that digest's state.
TEST(R34_11_1994, StartVectorIsTakenWithEachWordReversed) {
  Hasher earlier;
  const Digest start = earlier.Of(Bytes("abc"));
  const Digest data = Bytes("chained data");

  Digest reversed(32);
  for (int i = 0; i < 32; ++i) reversed[i] = start[(i & ~3) + 3 - (i & 3)];
  Steps steps;
  std::memcpy(steps.h, reversed.data(), 32);
  Digest block(32, 0);
  std::copy(data.begin(), data.end(), block.begin());
  steps.Step(block);
  steps.Step(steps.LengthBlock(uint32_t(data.size() * 8)));
  steps.Step(block);  // the checksum of a single block is that block

  Hasher chained;
  chained.Init(start.data());
  chained.Update(data);
  EXPECT_EQ(steps.H(), chained.Final());

  Hasher zero_start;
  const Digest zeros(32, 0);
  zero_start.Init(zeros.data());
  zero_start.Update(data);
  Hasher plain;
  EXPECT_EQ(plain.Of(data), zero_start.Final());
}

// The length block carries the bit count modulo 2^32: a byte count larger by 2^29 (512 MiB)
// gives the same digest.
TEST(R34_11_1994, BitCountWrapsAt2To32Bits) {
  const Digest message(100, 0x5A);
  Hasher plain;
  const Digest expected = plain.Of(message);

  Hasher large;
  large.Init();
  large.Update(message);
  large.ctx.length = int32_t(uint32_t(large.ctx.length) + 0x20000000u);
  EXPECT_EQ(expected, large.Final());
  large.ctx.length = int32_t(uint32_t(large.ctx.length) + 0x10000000u);
  EXPECT_NE(expected, large.Final());

  // The byte counter itself wraps without trouble when it passes 2^31.
  Hasher near_wrap;
  near_wrap.Init();
  near_wrap.ctx.length = int32_t(0x7FFFFFE0u);
  near_wrap.Update(Digest(100, 1));
  EXPECT_EQ(int32_t(0x80000040u), near_wrap.ctx.length);
}

TEST(R34_11_1994, RefusalsAndLifecycle) {
  Hasher h;
  uint8_t digest[32];
  const uint8_t byte = 0;

  // Missing arguments; init expands the unit's table before refusing.
  ASSERT_EQ(kFenloHashOk, Fenlo_R34_11_1994_clear(&h.ctx));
  EXPECT_EQ(kFenloHashBadArgument, Fenlo_R34_11_1994_init(nullptr, &h.unit, h.random, nullptr));
  EXPECT_NE(0u, h.unit.table[1]);
  EXPECT_EQ(kFenloHashBadArgument, Fenlo_R34_11_1994_init(&h.ctx, &h.unit, nullptr, nullptr));
  EXPECT_EQ(kFenloHashBadArgument, Fenlo_R34_11_1994_init(&h.ctx, nullptr, h.random, nullptr));
  EXPECT_EQ(kFenloHashBadArgument, Fenlo_R34_11_1994_clear(nullptr));

  // Not initialised yet.
  EXPECT_EQ(kFenloHashNotInitialised, Fenlo_R34_11_1994_update(&h.ctx, &byte, 1));
  EXPECT_EQ(kFenloHashNotInitialised, Fenlo_R34_11_1994_final(&h.ctx, digest));

  ASSERT_EQ(kFenloHashOk, Fenlo_R34_11_1994_init(&h.ctx, &h.unit, h.random, nullptr));
  EXPECT_EQ(kFenloHashAlreadyInitialised, Fenlo_R34_11_1994_init(&h.ctx, &h.unit, h.random, nullptr));
  EXPECT_EQ(kFenloHashBadArgument, Fenlo_R34_11_1994_update(nullptr, &byte, 1));
  EXPECT_EQ(kFenloHashBadArgument, Fenlo_R34_11_1994_update(&h.ctx, nullptr, 1));
  EXPECT_EQ(kFenloHashBadArgument, Fenlo_R34_11_1994_final(nullptr, digest));
  EXPECT_EQ(kFenloHashBadArgument, Fenlo_R34_11_1994_final(&h.ctx, nullptr));

  // Lengths of 0 or below change nothing: the digest stays that of the empty message.
  EXPECT_EQ(kFenloHashOk, Fenlo_R34_11_1994_update(&h.ctx, &byte, 0));
  EXPECT_EQ(kFenloHashOk, Fenlo_R34_11_1994_update(&h.ctx, &byte, -5));
  Hasher empty;
  EXPECT_EQ(empty.Of({}), h.Final());

  // Clear returns the context to the uninitialised state with its magic.
  ASSERT_EQ(kFenloHashOk, Fenlo_R34_11_1994_clear(&h.ctx));
  EXPECT_EQ(kFenloHashMagic, h.ctx.magic);
  EXPECT_EQ(0u, h.ctx.initialised);
  EXPECT_EQ(kFenloHashNotInitialised, Fenlo_R34_11_1994_final(&h.ctx, digest));

  // A zero-filled context (never cleared) is usable: init clears it first.
  R34_11_1994_CTX zeroed;
  std::memset(&zeroed, 0, sizeof(zeroed));
  ASSERT_EQ(kFenloHashOk, Fenlo_R34_11_1994_init(&zeroed, &h.unit, h.random, nullptr));
  EXPECT_EQ(kFenloHashMagic, zeroed.magic);
}

}  // namespace
