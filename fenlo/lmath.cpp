// Multi-precision unsigned arithmetic of the Fenlo GOST library.
#include "fenlo/lmath.h"

#include <cstring>

namespace {

// Working buffers hold a number of up to 64 words plus one extra top word.
constexpr int kBufferWords = kFenloMaxWords + 1;

bool WordCountFits(int n) { return n >= 1 && n <= kFenloMaxWords; }

bool IsZero(int n, const uint32_t* a) {
  for (int i = 0; i < n; ++i) {
    if (a[i] != 0) return false;
  }
  return true;
}

// Copies an n-word number into an (n + 1)-word buffer with a zero top word.
void Widen(int n, uint32_t* wide, const uint32_t* a) {
  wide[0] = 0;
  std::memcpy(wide + 1, a, sizeof(uint32_t) * n);
}

// The operands of a modular addition or subtraction widened to n + 1 words, so that a sum
// keeps its carry in the top word.
struct WideOperands {
  uint32_t a[kBufferWords];
  uint32_t b[kBufferWords];
  uint32_t m[kBufferWords];

  WideOperands(int n, const uint32_t* a_in, const uint32_t* b_in, const uint32_t* m_in) {
    Widen(n, a, a_in);
    Widen(n, b, b_in);
    Widen(n, m, m_in);
  }
};

// Three-word accumulator of the column-wise Montgomery product.
struct Accumulator {
  uint64_t low = 0;   // words 0 and 1
  uint32_t high = 0;  // word 2

  void Add(uint64_t product) {
    low += product;
    if (low < product) ++high;
  }
  uint32_t Word0() const { return static_cast<uint32_t>(low); }
  void ShiftWord() {
    low = (low >> 32) | (static_cast<uint64_t>(high) << 32);
    high = 0;
  }
};

// Reads word i (0 least significant) of B, XORing the two halves when B is masked.
uint32_t OperandWord(const uint32_t* b, int n, int i, bool masked) {
  const uint32_t w = b[n - 1 - i];
  return masked ? w ^ b[2 * n - 1 - i] : w;
}

// A := A * B * R^-1 mod M by product scanning with the reduction interleaved.
int MontgomeryProduct(uint32_t* a, const uint32_t* b, bool masked, const uint32_t* mod,
                      int n) {
  if (!WordCountFits(n)) return 1;
  const uint32_t n_prime = mod[n];
  // Least significant word first inside this function.
  uint32_t x[kFenloMaxWords];
  uint32_t y[kFenloMaxWords];
  uint32_t m[kFenloMaxWords];
  uint32_t q[kFenloMaxWords];
  uint32_t out[kFenloMaxWords];
  for (int i = 0; i < n; ++i) {
    x[i] = a[n - 1 - i];
    y[i] = OperandWord(b, n, i, masked);
    m[i] = mod[n - 1 - i];
  }
  Accumulator acc;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      acc.Add(static_cast<uint64_t>(x[j]) * y[i - j]);
      acc.Add(static_cast<uint64_t>(q[j]) * m[i - j]);
    }
    acc.Add(static_cast<uint64_t>(x[i]) * y[0]);
    q[i] = acc.Word0() * n_prime;  // makes the column zero
    acc.Add(static_cast<uint64_t>(q[i]) * m[0]);
    acc.ShiftWord();
  }
  for (int i = n; i < 2 * n; ++i) {
    for (int j = i - n + 1; j < n; ++j) {
      acc.Add(static_cast<uint64_t>(x[j]) * y[i - j]);
      acc.Add(static_cast<uint64_t>(q[j]) * m[i - j]);
    }
    out[i - n] = acc.Word0();
    acc.ShiftWord();
  }
  uint32_t carry = acc.Word0();
  // Back to word 0 most significant.
  uint32_t result[kFenloMaxWords];
  for (int i = 0; i < n; ++i) result[i] = out[n - 1 - i];
  while (carry != 0) {
    carry -= Fenlo_Lsub_LC(n, result, mod);
  }
  while (Fenlo_Lcmp_LC(n, result, mod) >= 0) {
    Fenlo_Lsub_LC(n, result, mod);
  }
  std::memcpy(a, result, sizeof(uint32_t) * n);
  return 0;
}

}  // namespace

int Fenlo_Lcmp_LC(int n, const uint32_t* a, const uint32_t* b) {
  for (int i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

uint32_t Fenlo_Ladd_LC(int n, uint32_t* a, const uint32_t* b) {
  uint64_t carry = 0;
  for (int i = n - 1; i >= 0; --i) {
    const uint64_t sum = static_cast<uint64_t>(a[i]) + b[i] + carry;
    a[i] = static_cast<uint32_t>(sum);
    carry = sum >> 32;
  }
  return static_cast<uint32_t>(carry);
}

uint32_t Fenlo_Lsub_LC(int n, uint32_t* a, const uint32_t* b) {
  uint32_t borrow = 0;
  for (int i = n - 1; i >= 0; --i) {
    const uint64_t subtrahend = static_cast<uint64_t>(b[i]) + borrow;
    borrow = static_cast<uint64_t>(a[i]) < subtrahend ? 1 : 0;
    a[i] = static_cast<uint32_t>(a[i] - subtrahend);
  }
  return borrow;
}

uint32_t Fenlo__add_LbC(int count, uint8_t* a, const uint8_t* b) {
  uint32_t carry = 0;
  for (int i = 0; i < count; ++i) {
    const uint32_t sum = static_cast<uint32_t>(a[i]) + b[i] + carry;
    a[i] = static_cast<uint8_t>(sum);
    carry = sum >> 8;
  }
  return carry;
}

uint32_t Fenlo_Lshl_LC(int n, uint32_t* a) {
  uint32_t carry = 0;
  for (int i = n - 1; i >= 0; --i) {
    const uint32_t out = a[i] >> 31;
    a[i] = (a[i] << 1) | carry;
    carry = out;
  }
  return carry;
}

uint32_t Fenlo_Lshr_LC(int n, uint32_t* a) {
  uint32_t carry = 0;
  for (int i = 0; i < n; ++i) {
    const uint32_t out = a[i] & 1;
    a[i] = (a[i] >> 1) | (carry << 31);
    carry = out;
  }
  return carry;
}

int Fenlo_Ldiv_LC(int n, const uint32_t* a, const uint32_t* b, uint32_t* q, uint32_t* r) {
  if (!WordCountFits(n)) return 1;
  uint32_t rest[kFenloMaxWords];
  uint32_t divisor[kFenloMaxWords];
  uint32_t mask[kFenloMaxWords] = {};
  uint32_t quotient[kFenloMaxWords] = {};
  std::memcpy(rest, a, sizeof(uint32_t) * n);
  std::memcpy(divisor, b, sizeof(uint32_t) * n);
  if (Fenlo_Lcmp_LC(n, rest, divisor) >= 0 && !IsZero(n, divisor)) {
    mask[n - 1] = 1;
    // Line the divisor up with the dividend's top bit, without letting it overflow.
    while (Fenlo_Lcmp_LC(n, divisor, rest) < 0 && (divisor[0] & 0x80000000u) == 0) {
      Fenlo_Lshl_LC(n, divisor);
      Fenlo_Lshl_LC(n, mask);
    }
    if (Fenlo_Lcmp_LC(n, divisor, rest) > 0) {
      Fenlo_Lshr_LC(n, divisor);
      Fenlo_Lshr_LC(n, mask);
    }
    while (!IsZero(n, mask)) {
      if (Fenlo_Lcmp_LC(n, divisor, rest) <= 0) {
        Fenlo_Lsub_LC(n, rest, divisor);
        Fenlo_Ladd_LC(n, quotient, mask);
      }
      Fenlo_Lshr_LC(n, divisor);
      Fenlo_Lshr_LC(n, mask);
    }
  }
  std::memcpy(q, quotient, sizeof(uint32_t) * n);
  std::memcpy(r, rest, sizeof(uint32_t) * n);
  return 0;
}

int Fenlo_Ladd_PC(int n, uint32_t* a, const uint32_t* b, const uint32_t* m) {
  if (!WordCountFits(n)) return 1;
  WideOperands w(n, a, b, m);
  Fenlo_Ladd_LC(n + 1, w.a, w.b);
  while (Fenlo_Lcmp_LC(n + 1, w.a, w.m) >= 0) Fenlo_Lsub_LC(n + 1, w.a, w.m);
  std::memcpy(a, w.a + 1, sizeof(uint32_t) * n);
  return 0;
}

int Fenlo_Lsub_PC(int n, uint32_t* a, const uint32_t* b, const uint32_t* m) {
  if (!WordCountFits(n)) return 1;
  WideOperands w(n, a, b, m);
  while (Fenlo_Lcmp_LC(n + 1, w.a, w.b) < 0) Fenlo_Ladd_LC(n + 1, w.a, w.m);
  Fenlo_Lsub_LC(n + 1, w.a, w.b);
  std::memcpy(a, w.a + 1, sizeof(uint32_t) * n);
  return 0;
}

int Fenlo_LroundC(uint32_t* d, const uint32_t* s, const uint32_t* m, int n) {
  if (!WordCountFits(n)) return 1;
  uint32_t quotient[kFenloMaxWords];
  uint32_t value[kBufferWords];
  uint32_t modulus[kBufferWords];
  // The remainder of a division gives what repeated subtraction would, in bounded time
  // whatever the size of S.
  Fenlo_Ldiv_LC(n, s, m, quotient, value + 1);
  value[0] = 0;
  Widen(n, modulus, m);
  for (int bit = 0; bit < 32 * n; ++bit) {
    Fenlo_Lshl_LC(n + 1, value);
    while (Fenlo_Lcmp_LC(n + 1, value, modulus) >= 0) {
      Fenlo_Lsub_LC(n + 1, value, modulus);
    }
  }
  std::memcpy(d, value + 1, sizeof(uint32_t) * n);
  return 0;
}

uint32_t Fenlo_LEPSCount(uint32_t w) {
  if ((w & 1) == 0) return 0;
  // Newton's iteration doubles the number of correct low bits; w is its own inverse
  // modulo 8, so four steps reach 48 bits.
  uint32_t inverse = w;
  for (int step = 0; step < 4; ++step) inverse *= 2 - w * inverse;
  return 0u - inverse;
}

int Fenlo_LmultC(uint32_t* a, const uint32_t* b, const uint32_t* mod, int n) {
  return MontgomeryProduct(a, b, false, mod, n);
}

int Fenlo_LmultCm(uint32_t* a, const uint32_t* masked_b, const uint32_t* mod, int n) {
  return MontgomeryProduct(a, masked_b, true, mod, n);
}

int Fenlo_Lpower2C(uint32_t* a, const uint32_t* mod, int n) {
  return MontgomeryProduct(a, a, false, mod, n);
}

int Fenlo_LpowerC(const uint32_t* x, const uint32_t* e, uint32_t* out, int plain,
                  const uint32_t* mod, int n) {
  if (!WordCountFits(n)) return 1;
  uint32_t base[kFenloMaxWords];
  uint32_t acc[kFenloMaxWords] = {};
  std::memcpy(base, x, sizeof(uint32_t) * n);
  acc[n - 1] = 1;
  Fenlo_LroundC(acc, acc, mod, n);  // Montgomery one

  const int bits = 32 * n;
  int bit = 0;  // 0 is the most significant bit of word 0
  while (bit < bits && ((e[bit / 32] >> (31 - bit % 32)) & 1) == 0) ++bit;
  for (; bit < bits; ++bit) {
    if ((e[bit / 32] >> (31 - bit % 32)) & 1) Fenlo_LmultC(acc, base, mod, n);
    if (bit != bits - 1) Fenlo_Lpower2C(acc, mod, n);
  }
  if (plain != 0) {
    uint32_t one[kFenloMaxWords] = {};
    one[n - 1] = 1;
    Fenlo_LmultC(acc, one, mod, n);
  }
  std::memcpy(out, acc, sizeof(uint32_t) * n);
  return 0;
}
