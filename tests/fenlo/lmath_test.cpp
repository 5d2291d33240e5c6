// Multi-precision arithmetic checked against unsigned __int128 on numbers of one to three
// words, and against known constants of the 256-bit test curve.
#include "fenlo/lmath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using u128 = unsigned __int128;
using Words = std::vector<uint32_t>;

// n words (word 0 most significant) from the low 32n bits of v, and back.
Words ToWords(u128 v, int n) {
  Words w(n);
  for (int i = n - 1; i >= 0; --i) {
    w[i] = static_cast<uint32_t>(v);
    v >>= 32;
  }
  return w;
}

u128 FromWords(const Words& w) {
  u128 v = 0;
  for (uint32_t word : w) v = (v << 32) | word;
  return v;
}

u128 Mask(int n) { return n >= 4 ? ~u128{0} : (u128{1} << (32 * n)) - 1; }

Words FromHex(const char* hex) {
  Words w;
  for (size_t i = 0; hex[i] != '\0'; i += 8) {
    w.push_back(static_cast<uint32_t>(std::stoul(std::string(hex + i, 8), nullptr, 16)));
  }
  return w;
}

const char kP[] = "8000000000000000000000000000000000000000000000000000000000000431";
const char kQ[] = "8000000000000000000000000000000150FE8A1892976154C59CFC193ACCF5B3";

// Modulus record: the modulus words followed by n'.
Words Record(const Words& m) {
  Words rec = m;
  rec.push_back(Fenlo_LEPSCount(m.back()));
  return rec;
}

// x * 2^(32n) mod m for m below 2^64, one 32-bit step at a time so nothing overflows.
u128 TimesR(u128 x, u128 m, int n) {
  x %= m;
  for (int i = 0; i < n; ++i) x = (x << 32) % m;
  return x;
}

u128 MulMod(u128 a, u128 b, u128 m) { return (a % m) * (b % m) % m; }  // m < 2^64

u128 PowMod(u128 x, u128 e, u128 m) {
  u128 result = 1 % m;
  for (x %= m; e != 0; e >>= 1) {
    if (e & 1) result = MulMod(result, x, m);
    x = MulMod(x, x, m);
  }
  return result;
}

// Random numbers with a bias to the boundary words 0, 1 and all ones.
class Numbers {
 public:
  u128 Next(int n) {
    u128 v = 0;
    for (int i = 0; i < n; ++i) {
      uint32_t w;
      switch (gen_() % 6) {
        case 0: w = 0; break;
        case 1: w = 0xFFFFFFFFu; break;
        case 2: w = 1; break;
        default: w = static_cast<uint32_t>(gen_()); break;
      }
      v = (v << 32) | w;
    }
    return v;
  }
  u128 NextOddModulus(int n) {
    u128 m = Next(n) | 1;
    if (m == 1) m = 3;
    return m;
  }

 private:
  std::mt19937 gen_{20011};
};

TEST(LmathTest, PlainArithmeticMatchesWideIntegers) {
  Numbers numbers;
  for (int n = 1; n <= 3; ++n) {
    for (int round = 0; round < 2000; ++round) {
      const u128 a = numbers.Next(n);
      const u128 b = numbers.Next(n);
      SCOPED_TRACE(testing::Message() << "n=" << n << " round=" << round);
      const Words wa = ToWords(a, n);
      const Words wb = ToWords(b, n);
      EXPECT_EQ(Fenlo_Lcmp_LC(n, wa.data(), wb.data()), a < b ? -1 : (a == b ? 0 : 1));

      Words sum = wa;
      EXPECT_EQ(Fenlo_Ladd_LC(n, sum.data(), wb.data()), (a + b) >> (32 * n));
      EXPECT_EQ(FromWords(sum), (a + b) & Mask(n));

      Words diff = wa;
      EXPECT_EQ(Fenlo_Lsub_LC(n, diff.data(), wb.data()), a < b ? 1u : 0u);
      EXPECT_EQ(FromWords(diff), (a - b) & Mask(n));

      Words shl = wa;
      EXPECT_EQ(Fenlo_Lshl_LC(n, shl.data()), static_cast<uint32_t>(a >> (32 * n - 1)));
      EXPECT_EQ(FromWords(shl), (a << 1) & Mask(n));
      Words shr = wa;
      EXPECT_EQ(Fenlo_Lshr_LC(n, shr.data()), static_cast<uint32_t>(a & 1));
      EXPECT_EQ(FromWords(shr), a >> 1);

      if (b != 0) {
        Words q(n), r(n);
        ASSERT_EQ(Fenlo_Ldiv_LC(n, wa.data(), wb.data(), q.data(), r.data()), 0);
        EXPECT_EQ(FromWords(q), a / b);
        EXPECT_EQ(FromWords(r), a % b);
        EXPECT_EQ(wa, ToWords(a, n));  // operands unchanged
        EXPECT_EQ(wb, ToWords(b, n));
      }
    }
  }
}

TEST(LmathTest, BoundaryCases) {
  // Unsigned comparison from word 0.
  const Words high = {0x80000000u, 0};
  const Words low = {0x7FFFFFFFu, 0xFFFFFFFFu};
  EXPECT_EQ(Fenlo_Lcmp_LC(2, high.data(), low.data()), 1);
  EXPECT_EQ(Fenlo_Lcmp_LC(2, low.data(), high.data()), -1);

  // All ones plus one wraps to zero with a carry; zero minus one is all ones with a borrow.
  Words ones(8, 0xFFFFFFFFu);
  Words one(8, 0);
  one[7] = 1;
  EXPECT_EQ(Fenlo_Ladd_LC(8, ones.data(), one.data()), 1u);
  EXPECT_EQ(ones, Words(8, 0));
  Words zero(8, 0);
  EXPECT_EQ(Fenlo_Lsub_LC(8, zero.data(), one.data()), 1u);
  EXPECT_EQ(zero, Words(8, 0xFFFFFFFFu));

  // Division where the divisor has its top bit set cannot shift further.
  const Words a = {0xFFFFFFFFu, 0xFFFFFFFFu};
  const Words b = {0x80000000u, 1};
  Words q(2), r(2);
  Fenlo_Ldiv_LC(2, a.data(), b.data(), q.data(), r.data());
  EXPECT_EQ(FromWords(q), 1u);
  EXPECT_EQ(FromWords(r), FromWords(a) - FromWords(b));
}

TEST(LmathTest, ByteStringAdditionIsLittleEndian) {
  Numbers numbers;
  for (int round = 0; round < 500; ++round) {
    const u128 a = numbers.Next(3);
    const u128 b = numbers.Next(3);
    uint8_t ba[12], bb[12];
    for (int i = 0; i < 12; ++i) {
      ba[i] = static_cast<uint8_t>(a >> (8 * i));
      bb[i] = static_cast<uint8_t>(b >> (8 * i));
    }
    const uint32_t carry = Fenlo__add_LbC(12, ba, bb);
    u128 sum = 0;
    for (int i = 11; i >= 0; --i) sum = (sum << 8) | ba[i];
    EXPECT_EQ(sum, (a + b) & Mask(3));
    EXPECT_EQ(carry, static_cast<uint32_t>((a + b) >> 96));
  }
  // A carry runs through all 32 bytes and out.
  uint8_t x[32], y[32] = {1};
  std::memset(x, 0xFF, sizeof(x));
  EXPECT_EQ(Fenlo__add_LbC(32, x, y), 1u);
  EXPECT_EQ(std::vector<uint8_t>(x, x + 32), std::vector<uint8_t>(32, 0));
}

TEST(LmathTest, ByteOrderHelpers) {
  EXPECT_EQ(HTonL(0x01020304u), 0x04030201u);
  EXPECT_EQ(HTonS(0x0102), 0x0201);
  EXPECT_EQ(HTonQ(0x0102030405060708ull), 0x0807060504030201ull);
  EXPECT_EQ(SwapQ(0x0102030405060708ull), 0x0506070801020304ull);
  EXPECT_EQ(_HTONL(0x01020304u), 0x01020304u);
}

TEST(LmathTest, MontgomeryConstant) {
  struct Case {
    uint32_t w;
    uint32_t expected;
  };
  const Case cases[] = {
      {0x00000431u, 0x883B2B2Fu},  // least significant word of the test curve's p
      {0x3ACCF5B3u, 0x34713E85u},  // and of its order q
      {0x55555555u, 3u},           // a constant below 2^16
      {1u, 0xFFFFFFFFu},
      {0xFFFFFFFFu, 1u},
      {0u, 0u},
      {2u, 0u},
      {0x80000000u, 0u},
  };
  for (const Case& c : cases) EXPECT_EQ(Fenlo_LEPSCount(c.w), c.expected) << c.w;
  Numbers numbers;
  for (int round = 0; round < 1000; ++round) {
    const uint32_t w = static_cast<uint32_t>(numbers.Next(1)) | 1;
    EXPECT_EQ(w * Fenlo_LEPSCount(w), 0xFFFFFFFFu) << w;
  }
}

TEST(LmathTest, ModularArithmeticMatchesWideIntegers) {
  Numbers numbers;
  for (int n = 1; n <= 2; ++n) {
    for (int round = 0; round < 1000; ++round) {
      const u128 m = numbers.NextOddModulus(n);
      const u128 a = numbers.Next(n) % m;
      const u128 b = numbers.Next(n) % m;
      const u128 s = numbers.Next(n);
      SCOPED_TRACE(testing::Message() << "n=" << n << " round=" << round);
      const Words wm = ToWords(m, n);
      const Words rec = Record(wm);
      const Words wb = ToWords(b, n);

      Words sum = ToWords(a, n);
      Fenlo_Ladd_PC(n, sum.data(), wb.data(), wm.data());
      EXPECT_EQ(FromWords(sum), (a + b) % m);
      Words diff = ToWords(a, n);
      Fenlo_Lsub_PC(n, diff.data(), wb.data(), wm.data());
      EXPECT_EQ(FromWords(diff), (a + m - b) % m);

      // S * R mod M, written over S itself.
      Words round_s = ToWords(s, n);
      Fenlo_LroundC(round_s.data(), round_s.data(), wm.data(), n);
      EXPECT_EQ(FromWords(round_s), TimesR(s, m, n));

      // Montgomery product r: r * R = a * b (mod M), and r < M.
      Words prod = ToWords(a, n);
      ASSERT_EQ(Fenlo_LmultC(prod.data(), wb.data(), rec.data(), n), 0);
      EXPECT_LT(FromWords(prod), m);
      EXPECT_EQ(TimesR(FromWords(prod), m, n), MulMod(a, b, m));

      // The masked operand gives the same product.
      Words masked(2 * n);
      for (int i = 0; i < n; ++i) {
        masked[n + i] = static_cast<uint32_t>(numbers.Next(1));
        masked[i] = wb[i] ^ masked[n + i];
      }
      Words prod_masked = ToWords(a, n);
      Fenlo_LmultCm(prod_masked.data(), masked.data(), rec.data(), n);
      EXPECT_EQ(prod_masked, prod);

      Words square = ToWords(a, n);
      Fenlo_Lpower2C(square.data(), rec.data(), n);
      EXPECT_EQ(TimesR(FromWords(square), m, n), MulMod(a, a, m));
    }
  }
}

TEST(LmathTest, MontgomeryProductOfOperandsUpToR) {
  // A below R (not only below M) with B below M is still reduced fully: this is how a
  // number is brought below q by a product with R mod q.
  const int n = 2;
  const u128 m = (u128{1} << 63) + 29;
  const Words rec = Record(ToWords(m, n));
  const u128 a = Mask(2);
  const Words r_mod_m = ToWords(TimesR(1, m, n), n);
  Words prod = ToWords(a, n);
  Fenlo_LmultC(prod.data(), r_mod_m.data(), rec.data(), n);
  EXPECT_EQ(FromWords(prod), a % m);
}

TEST(LmathTest, PowerMatchesWideIntegers) {
  Numbers numbers;
  for (int n = 1; n <= 2; ++n) {
    for (int round = 0; round < 300; ++round) {
      const u128 m = numbers.NextOddModulus(n);
      const u128 x = numbers.Next(n) % m;
      const Words rec = Record(ToWords(m, n));
      const u128 exponents[] = {0, 1, 2, 3, m - 2, m - 1, numbers.Next(n)};
      for (u128 e : exponents) {
        SCOPED_TRACE(testing::Message() << "n=" << n << " round=" << round);
        const Words we = ToWords(e, n);
        Words xm = ToWords(TimesR(x, m, n), n);
        Words out(n);
        ASSERT_EQ(Fenlo_LpowerC(xm.data(), we.data(), out.data(), 1, rec.data(), n), 0);
        EXPECT_EQ(FromWords(out), PowMod(x, e, m));
        // Without the flag the result stays in Montgomery form; X and Out the same array.
        ASSERT_EQ(Fenlo_LpowerC(xm.data(), we.data(), xm.data(), 0, rec.data(), n), 0);
        EXPECT_EQ(FromWords(xm), TimesR(PowMod(x, e, m), m, n));
      }
    }
  }
}

TEST(LmathTest, CurveModulusConstants) {
  const Words p = FromHex(kP);
  const Words rec = Record(p);
  EXPECT_EQ(rec[8], 0x883B2B2Fu);
  Words r2(8, 0);
  r2[7] = 1;
  Fenlo_LroundC(r2.data(), r2.data(), p.data(), 8);
  Fenlo_LroundC(r2.data(), r2.data(), p.data(), 8);
  Words expected(8, 0);
  expected[7] = 0x464584;
  EXPECT_EQ(r2, expected);

  // x^(q-2) is the inverse of x modulo the prime q: x * x^-1 is Montgomery one.
  const Words q = FromHex(kQ);
  const Words qrec = Record(q);
  Words r2q(8, 0), one_m(8, 0);
  r2q[7] = 1;
  one_m[7] = 1;
  Fenlo_LroundC(one_m.data(), one_m.data(), q.data(), 8);
  Fenlo_LroundC(r2q.data(), one_m.data(), q.data(), 8);
  Words q_minus_2 = q;
  Words two(8, 0);
  two[7] = 2;
  Fenlo_Lsub_LC(8, q_minus_2.data(), two.data());
  Numbers numbers;
  for (int round = 0; round < 20; ++round) {
    Words x = ToWords(numbers.Next(4), 8);
    x[0] &= 0x7FFFFFFFu;
    x[1] = static_cast<uint32_t>(numbers.Next(1));
    if (Fenlo_Lcmp_LC(8, x.data(), Words(8, 0).data()) == 0) x[7] = 5;
    Fenlo_LmultC(x.data(), r2q.data(), qrec.data(), 8);  // into Montgomery form
    Words inverse(8);
    Fenlo_LpowerC(x.data(), q_minus_2.data(), inverse.data(), 0, qrec.data(), 8);
    Fenlo_LmultC(inverse.data(), x.data(), qrec.data(), 8);
    EXPECT_EQ(inverse, one_m);
  }
}

TEST(LmathTest, MontgomeryOperationsRefuseMoreThan64Words) {
  std::vector<uint32_t> a(66, 7), b(132, 3), mod(67, 0xFFFFFFFFu);
  const std::vector<uint32_t> before = a;
  EXPECT_EQ(Fenlo_LmultC(a.data(), b.data(), mod.data(), 65), 1);
  EXPECT_EQ(Fenlo_LmultCm(a.data(), b.data(), mod.data(), 65), 1);
  EXPECT_EQ(Fenlo_Lpower2C(a.data(), mod.data(), 65), 1);
  std::vector<uint32_t> out = a;
  EXPECT_EQ(Fenlo_LpowerC(a.data(), b.data(), out.data(), 1, mod.data(), 65), 1);
  EXPECT_EQ(a, before);
  EXPECT_EQ(out, before);

  // 64 words is accepted: 1 * R^2 * R^-1 is R mod M.
  std::vector<uint32_t> big_mod(65, 0xFFFFFFFFu);
  big_mod[63] = 0xFFFFFFFDu;  // odd, below 2^2048
  big_mod[64] = Fenlo_LEPSCount(big_mod[63]);
  std::vector<uint32_t> r2(64, 0), r(64, 0), one(64, 0);
  one[63] = 1;
  Fenlo_LroundC(r.data(), one.data(), big_mod.data(), 64);
  Fenlo_LroundC(r2.data(), r.data(), big_mod.data(), 64);
  std::vector<uint32_t> prod = one;
  ASSERT_EQ(Fenlo_LmultC(prod.data(), r2.data(), big_mod.data(), 64), 0);
  EXPECT_EQ(prod, r);
}

}  // namespace
