// GOST 28147-89 block cipher core: lookup-table expansion and the unrolled cycles of the
// simple replacement and MAC modes.
#include "fenlo/gost28147.h"

#include <cstring>

// S-box set of id-Gost28147-89-TestParamSet; row 0 is the standard's K8, row 7 its K1.
PERM PERMDefault = {
    {
        {0x1, 0xF, 0xD, 0x0, 0x5, 0x7, 0xA, 0x4, 0x9, 0x2, 0x3, 0xE, 0x6, 0xB, 0x8, 0xC},
        {0xD, 0xB, 0x4, 0x1, 0x3, 0xF, 0x5, 0x9, 0x0, 0xA, 0xE, 0x7, 0x6, 0x8, 0x2, 0xC},
        {0x4, 0xB, 0xA, 0x0, 0x7, 0x2, 0x1, 0xD, 0x3, 0x6, 0x8, 0x5, 0x9, 0xC, 0xF, 0xE},
        {0x6, 0xC, 0x7, 0x1, 0x5, 0xF, 0xD, 0x8, 0x4, 0xA, 0x9, 0xE, 0x0, 0x3, 0xB, 0x2},
        {0x7, 0xD, 0xA, 0x1, 0x0, 0x8, 0x9, 0xF, 0xE, 0x4, 0x6, 0xC, 0xB, 0x2, 0x5, 0x3},
        {0x5, 0x8, 0x1, 0xD, 0xA, 0x3, 0x4, 0x2, 0xE, 0xF, 0xC, 0x7, 0x6, 0x0, 0x9, 0xB},
        {0xE, 0xB, 0x4, 0xC, 0x6, 0xD, 0xF, 0xA, 0x2, 0x3, 0x8, 0x1, 0x0, 0x7, 0x5, 0x9},
        {0x4, 0xA, 0x9, 0x2, 0xD, 0x8, 0x0, 0xE, 0x6, 0xB, 0x1, 0xC, 0x7, 0xF, 0x5, 0x3},
    },
    {},
};

namespace {

// f(v): the eight nibble substitutions followed by the rotation left by 11 bits, both
// folded into the four byte-wide tables.
inline uint32_t F(const uint32_t* t, uint32_t v) {
  return t[v >> 24] ^ t[256 + ((v >> 16) & 0xFF)] ^ t[512 + ((v >> 8) & 0xFF)] ^ t[768 + (v & 0xFF)];
}

struct PlainKey {
  const uint32_t* k;
  uint32_t operator[](int i) const { return k[i]; }
};

// The working key word is formed only at the moment it is added.
struct MaskedKey {
  const uint32_t* w;
  uint32_t operator[](int i) const { return w[i] ^ w[i + 8]; }
};

// Two basic steps with key words i and j. The exchange of the halves is implied by the
// alternating roles of a (N1 at the start) and b (N2 at the start).
#define FENLO_STEPS(i, j)    \
  b ^= F(t, a + key[i]);     \
  a ^= F(t, b + key[j]);

#define FENLO_FORWARD \
  FENLO_STEPS(0, 1) FENLO_STEPS(2, 3) FENLO_STEPS(4, 5) FENLO_STEPS(6, 7)
#define FENLO_BACKWARD \
  FENLO_STEPS(7, 6) FENLO_STEPS(5, 4) FENLO_STEPS(3, 2) FENLO_STEPS(1, 0)

// 32 steps K0..K7 three times, then K7..K0; the last step does not exchange the halves,
// which leaves the result as (b, a).
template <class Key>
inline void Encrypt(const uint32_t* t, Key key, const uint32_t* in, uint32_t* out) {
  uint32_t a = in[0];
  uint32_t b = in[1];
  FENLO_FORWARD FENLO_FORWARD FENLO_FORWARD FENLO_BACKWARD
  out[0] = b;
  out[1] = a;
}

// 32 steps K0..K7, then K7..K0 three times; the last step does not exchange the halves.
template <class Key>
inline void Decrypt(const uint32_t* t, Key key, const uint32_t* in, uint32_t* out) {
  uint32_t a = in[0];
  uint32_t b = in[1];
  FENLO_FORWARD FENLO_BACKWARD FENLO_BACKWARD FENLO_BACKWARD
  out[0] = b;
  out[1] = a;
}

// 16 steps K0..K7 twice, every step exchanging the halves: the result stays (a, b).
template <class Key>
inline void MacCycle(const uint32_t* t, Key key, uint32_t* state, const uint32_t* data) {
  uint32_t a = state[0] ^ data[0];
  uint32_t b = state[1] ^ data[1];
  FENLO_FORWARD FENLO_FORWARD
  state[0] = a;
  state[1] = b;
}

#undef FENLO_BACKWARD
#undef FENLO_FORWARD
#undef FENLO_STEPS

}  // namespace

void Fenlo__InitGost(const PERM* unit, uint32_t* table) {
  for (uint32_t x = 0; x < 256; ++x) {
    uint32_t s[4];
    for (int t = 0; t < 4; ++t) {
      s[t] = ((unit->sbox[2 * t][x >> 4] & 0x0Fu) << 4) ^ (unit->sbox[2 * t + 1][x & 0x0F] & 0x0Fu);
    }
    table[x] = s[0] << 3;
    table[256 + x] = (s[1] << 27) | (s[1] >> 5);
    table[512 + x] = s[2] << 19;
    table[768 + x] = s[3] << 11;
  }
}

void Fenlo__ClearGost(PERM* unit) { std::memset(unit->table, 0, sizeof(unit->table)); }

void Fenlo__GOSTE(const uint32_t* table, const uint32_t* masked_key, const uint32_t* in, uint32_t* out) {
  Encrypt(table, MaskedKey{masked_key}, in, out);
}

void Fenlo__GOSTE_(const uint32_t* table, const uint32_t* key, const uint32_t* in, uint32_t* out) {
  Encrypt(table, PlainKey{key}, in, out);
}

void Fenlo__GOSTD(const uint32_t* table, const uint32_t* masked_key, const uint32_t* in, uint32_t* out) {
  Decrypt(table, MaskedKey{masked_key}, in, out);
}

void Fenlo__GOSTD_(const uint32_t* table, const uint32_t* key, const uint32_t* in, uint32_t* out) {
  Decrypt(table, PlainKey{key}, in, out);
}

void Fenlo__GOSTA(const uint32_t* table, const uint32_t* masked_key, uint32_t* state, const uint32_t* data) {
  MacCycle(table, MaskedKey{masked_key}, state, data);
}

void Fenlo__GOSTA_(const uint32_t* table, const uint32_t* key, uint32_t* state, const uint32_t* data) {
  MacCycle(table, PlainKey{key}, state, data);
}
