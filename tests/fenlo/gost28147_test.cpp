// GOST 28147-89 block cipher: the table-driven cycles against a plain nibble-by-nibble
// model of the standard's simple replacement and MAC modes.
#include "fenlo/gost28147.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "gost_sboxes.h"

namespace {

using fenlo_test::CryptoProUnit;
using fenlo_test::TestUnit;

// The standard's round function without tables: substitute each nibble (K1 for the least
// significant one, which is row 7 of the unit), then rotate left by 11 bits.
uint32_t ModelF(const PERM& unit, uint32_t v) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    r |= uint32_t(unit.sbox[7 - i][(v >> (4 * i)) & 15]) << (4 * i);
  }
  return (r << 11) | (r >> 21);
}

// Runs the basic step with the key words of `order`; every step exchanges the halves but,
// when `last_swaps` is false, the last one.
void ModelCycle(const PERM& unit, const uint32_t* key, const std::vector<int>& order, bool last_swaps,
                uint32_t& n1, uint32_t& n2) {
  for (size_t s = 0; s < order.size(); ++s) {
    uint32_t t = n2 ^ ModelF(unit, n1 + key[order[s]]);
    if (s + 1 == order.size() && !last_swaps) {
      n2 = t;
    } else {
      n2 = n1;
      n1 = t;
    }
  }
}

std::vector<int> Order(std::initializer_list<const char*> runs) {
  std::vector<int> order;
  for (const char* run : runs) {
    bool up = std::strcmp(run, "up") == 0;
    for (int i = 0; i < 8; ++i) order.push_back(up ? i : 7 - i);
  }
  return order;
}

const std::vector<int> kEncryptOrder = Order({"up", "up", "up", "down"});
const std::vector<int> kDecryptOrder = Order({"up", "down", "down", "down"});
const std::vector<int> kMacOrder = Order({"up", "up"});

struct SboxCase {
  const char* name;
  PERM (*make)();
};

// A seeded source of 32-bit words.
struct Words {
  std::mt19937 engine;
  explicit Words(uint32_t seed) : engine(seed) {}
  uint32_t operator()() { return static_cast<uint32_t>(engine()); }
};

// A random key and a masked form of it under a random mask.
void RandomKey(Words& rng, uint32_t* key, uint32_t* masked) {
  for (int i = 0; i < 8; ++i) {
    key[i] = rng();
    masked[i + 8] = rng();
    masked[i] = key[i] ^ masked[i + 8];
  }
}

const SboxCase kSboxCases[] = {{"test set", TestUnit}, {"CryptoPro set", CryptoProUnit}};

// Every cycle, plain and masked, agrees with the model for random keys and blocks, and
// decryption gives the block back; input and output may share memory.
TEST(Gost28147, CyclesMatchTheStandardsStepsForRandomKeysAndBlocks) {
  Words rng(28147);
  for (const SboxCase& c : kSboxCases) {
    SCOPED_TRACE(c.name);
    PERM unit = c.make();
    Fenlo__InitGost(&unit, unit.table);
    for (int round = 0; round < 200; ++round) {
      uint32_t key[8];
      uint32_t masked[16];
      RandomKey(rng, key, masked);
      const uint32_t block[2] = {rng(), rng()};

      uint32_t n1 = block[0], n2 = block[1];
      ModelCycle(unit, key, kEncryptOrder, false, n1, n2);
      uint32_t enc[2];
      Fenlo__GOSTE_(unit.table, key, block, enc);
      ASSERT_EQ(enc[0], n1);
      ASSERT_EQ(enc[1], n2);
      uint32_t enc_masked[2];
      Fenlo__GOSTE(unit.table, masked, block, enc_masked);
      ASSERT_EQ(enc_masked[0], n1);
      ASSERT_EQ(enc_masked[1], n2);

      n1 = block[0], n2 = block[1];
      ModelCycle(unit, key, kDecryptOrder, false, n1, n2);
      uint32_t dec[2];
      Fenlo__GOSTD_(unit.table, key, block, dec);
      ASSERT_EQ(dec[0], n1);
      ASSERT_EQ(dec[1], n2);
      Fenlo__GOSTD(unit.table, masked, block, dec);
      ASSERT_EQ(dec[0], n1);
      ASSERT_EQ(dec[1], n2);

      uint32_t inplace[2] = {enc[0], enc[1]};
      Fenlo__GOSTD_(unit.table, key, inplace, inplace);
      ASSERT_EQ(inplace[0], block[0]);
      ASSERT_EQ(inplace[1], block[1]);
      Fenlo__GOSTE(unit.table, masked, inplace, inplace);
      Fenlo__GOSTD(unit.table, masked, inplace, inplace);
      ASSERT_EQ(inplace[0], block[0]);
      ASSERT_EQ(inplace[1], block[1]);
    }
  }
}

// A MAC over several blocks: a zero state, the 16-step cycle on state ^ block for each
// block in turn; the masked key gives the same state.
TEST(Gost28147, MacCycleChainsOverBlocks) {
  Words rng(89);
  PERM unit = TestUnit();
  Fenlo__InitGost(&unit, unit.table);
  for (int round = 0; round < 50; ++round) {
    uint32_t key[8];
    uint32_t masked[16];
    RandomKey(rng, key, masked);
    uint32_t state[2] = {0, 0};
    uint32_t state_masked[2] = {0, 0};
    uint32_t n1 = 0, n2 = 0;
    for (int b = 0; b < 5; ++b) {
      const uint32_t data[2] = {rng(), rng()};
      Fenlo__GOSTA_(unit.table, key, state, data);
      Fenlo__GOSTA(unit.table, masked, state_masked, data);
      n1 ^= data[0];
      n2 ^= data[1];
      ModelCycle(unit, key, kMacOrder, true, n1, n2);
      ASSERT_EQ(state[0], n1);
      ASSERT_EQ(state[1], n2);
      ASSERT_EQ(state_masked[0], n1);
      ASSERT_EQ(state_masked[1], n2);
    }
  }
}

// A masked key whose second half is zero is the plain key itself.
TEST(Gost28147, MaskedKeyWithZeroMaskActsAsPlainKey) {
  PERM unit = TestUnit();
  Fenlo__InitGost(&unit, unit.table);
  const uint32_t key[8] = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210,
                           0xDEADBEEF, 0x00000000, 0xFFFFFFFF, 0x80000001};
  uint32_t masked[16] = {};
  std::memcpy(masked, key, sizeof(key));
  const uint32_t block[2] = {0x11223344, 0x55667788};
  uint32_t plain_out[2], masked_out[2];
  Fenlo__GOSTE_(unit.table, key, block, plain_out);
  Fenlo__GOSTE(unit.table, masked, block, masked_out);
  EXPECT_EQ(plain_out[0], masked_out[0]);
  EXPECT_EQ(plain_out[1], masked_out[1]);
}

// Clearing zeroes the lookup table only; expanding again restores the same table. The
// library's own unit is not touched by the test (it is copied).
TEST(Gost28147, ClearKeepsTheSboxSetAndReexpansionRestoresTheTable) {
  PERM unit = TestUnit();
  Fenlo__InitGost(&unit, unit.table);
  std::vector<uint32_t> expanded(unit.table, unit.table + kFenloGostTableWords);
  ASSERT_NE(std::count(expanded.begin(), expanded.end(), 0u), kFenloGostTableWords);

  Fenlo__ClearGost(&unit);
  EXPECT_EQ(0, std::memcmp(unit.sbox, PERMDefault.sbox, sizeof(unit.sbox)));
  for (uint32_t word : unit.table) ASSERT_EQ(word, 0u);

  Fenlo__InitGost(&unit, unit.table);
  EXPECT_TRUE(std::equal(expanded.begin(), expanded.end(), unit.table));
}

// The expansion may fill a table that lies outside the unit.
TEST(Gost28147, ExpansionIntoASeparateTableEqualsTheUnitsOwn) {
  PERM unit = CryptoProUnit();
  std::vector<uint32_t> separate(kFenloGostTableWords);
  Fenlo__InitGost(&unit, separate.data());
  Fenlo__InitGost(&unit, unit.table);
  EXPECT_TRUE(std::equal(separate.begin(), separate.end(), unit.table));
}

}  // namespace
