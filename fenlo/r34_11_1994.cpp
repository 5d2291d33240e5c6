// GOST R 34.11-94 hash: the step function over the GOST 28147-89 block cipher and the
// incremental context (init, update, final, clear).
#include "fenlo/r34_11_1994.h"

#include <cstring>

#include "fenlo/lmath.h"

namespace {

// The standard's constant C3 as a 32-byte string, byte 0 least significant.
constexpr uint8_t kC3[32] = {
    0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00,
    0x00, 0xff, 0xff, 0x00, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0x00, 0xff,
};

inline uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void StoreLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

inline void Xor32(uint8_t* out, const uint8_t* a, const uint8_t* b) {
  for (int i = 0; i < 32; ++i) out[i] = a[i] ^ b[i];
}

// Encrypts the 64-bit part `h` (bytes 0-7) under the key P(w) into `s` (8 bytes).
void EncryptPart(const uint32_t* table, const uint8_t* w, const uint8_t* h, uint8_t* s) {
  uint8_t k[32];
  Fenlo_P_P(w, k);
  uint32_t key[8];
  for (int i = 0; i < 8; ++i) key[i] = LoadLe32(k + 4 * i);
  const uint32_t in[2] = {LoadLe32(h), LoadLe32(h + 4)};
  uint32_t out[2];
  Fenlo__GOSTE_(table, key, in, out);
  StoreLe32(s, out[0]);
  StoreLe32(s + 4, out[1]);
}

bool Initialised(const R34_11_1994_CTX* ctx) { return ctx->initialised == 1; }

// Compresses the full block buffer into H and the checksum.
void CompressBuffer(R34_11_1994_CTX* ctx) {
  Fenlo__Hash(ctx->perm->table, ctx->h, ctx->block);
  Fenlo__add_LbC(32, ctx->checksum, ctx->block);
  // The byte count wraps at 2^32; only its low 29 bits reach the length block.
  ctx->length = int32_t(uint32_t(ctx->length) + 32u);
  ctx->fill = 0;
}

}  // namespace

void Fenlo_P_P(const uint8_t* in, uint8_t* out) {
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 8; ++k) out[i + 4 * k] = in[8 * i + k];
  }
}

void Fenlo_R_R(uint8_t* value) {
  // y15' = y0 ^ y1 ^ y2 ^ y3 ^ y12 ^ y15, byte by byte of the little-endian 16-bit words.
  const uint8_t lo = value[0] ^ value[2] ^ value[4] ^ value[6] ^ value[24] ^ value[30];
  const uint8_t hi = value[1] ^ value[3] ^ value[5] ^ value[7] ^ value[25] ^ value[31];
  std::memmove(value, value + 2, 30);
  value[30] = lo;
  value[31] = hi;
}

void Fenlo_A_A(const uint8_t* in, uint8_t* out) {
  uint8_t t[32];
  std::memcpy(t, in + 8, 24);
  for (int i = 0; i < 8; ++i) t[24 + i] = in[i] ^ in[8 + i];
  std::memcpy(out, t, 32);
}

void Fenlo__Hash(const uint32_t* table, uint8_t* h, const uint8_t* m) {
  uint8_t u[32];
  uint8_t v[32];
  uint8_t w[32];
  uint8_t s[32];
  std::memcpy(u, h, 32);
  std::memcpy(v, m, 32);
  Xor32(w, h, m);
  EncryptPart(table, w, h, s);
  for (int j = 2; j <= 4; ++j) {
    Fenlo_A_A(u, u);
    if (j == 3) Xor32(u, u, kC3);
    Fenlo_A_A(v, v);
    Fenlo_A_A(v, v);
    Xor32(w, u, v);
    EncryptPart(table, w, h + 8 * (j - 1), s + 8 * (j - 1));
  }
  for (int i = 0; i < 12; ++i) Fenlo_R_R(s);
  Xor32(s, s, m);
  Fenlo_R_R(s);
  Xor32(s, s, h);
  for (int i = 0; i < 61; ++i) Fenlo_R_R(s);
  std::memcpy(h, s, 32);
}

int Fenlo_R34_11_1994_clear(R34_11_1994_CTX* ctx) {
  if (ctx == nullptr) return kFenloHashBadArgument;
  std::memset(ctx, 0, sizeof(*ctx));
  ctx->magic = kFenloHashMagic;
  return kFenloHashOk;
}

int Fenlo_R34_11_1994_init(R34_11_1994_CTX* ctx, PERM* perm, RANDOM_CTX* random, const uint8_t* start) {
  // The unit's table is expanded before the arguments are looked at; a missing unit is
  // refused like the other missing arguments instead of being dereferenced.
  if (perm != nullptr) Fenlo__InitGost(perm, perm->table);
  if (ctx == nullptr || random == nullptr || perm == nullptr) return kFenloHashBadArgument;
  if (Initialised(ctx)) return kFenloHashAlreadyInitialised;
  if (ctx->magic != kFenloHashMagic) Fenlo_R34_11_1994_clear(ctx);

  ctx->random = random;
  ctx->perm = perm;
  if (start != nullptr) {
    // Each 4-byte group of the start vector is taken in reverse byte order.
    for (int i = 0; i < 32; i += 4) {
      for (int b = 0; b < 4; ++b) ctx->h[i + b] = start[i + 3 - b];
    }
  } else {
    std::memset(ctx->h, 0, sizeof(ctx->h));
  }
  std::memset(ctx->checksum, 0, sizeof(ctx->checksum));
  ctx->length = 0;
  ctx->fill = 0;
  ctx->initialised = 1;
  return kFenloHashOk;
}

int Fenlo_R34_11_1994_update(R34_11_1994_CTX* ctx, const uint8_t* data, int32_t length) {
  if (ctx == nullptr || data == nullptr) return kFenloHashBadArgument;
  if (!Initialised(ctx)) return kFenloHashNotInitialised;
  // A full block stays in the buffer until more bytes arrive, so that final sees the last
  // block of the message whatever its size.
  while (length > 0) {
    if (ctx->fill == 32) CompressBuffer(ctx);
    int32_t take = 32 - ctx->fill;
    if (take > length) take = length;
    std::memcpy(ctx->block + ctx->fill, data, size_t(take));
    ctx->fill += take;
    data += take;
    length -= take;
  }
  return kFenloHashOk;
}

int Fenlo_R34_11_1994_final(R34_11_1994_CTX* ctx, uint8_t* digest) {
  if (ctx == nullptr || digest == nullptr) return kFenloHashBadArgument;
  if (!Initialised(ctx)) return kFenloHashNotInitialised;
  const uint32_t* table = ctx->perm->table;

  // Works on copies: the context keeps its state, so the message can go on.
  uint8_t h[32];
  uint8_t checksum[32];
  std::memcpy(h, ctx->h, 32);
  std::memcpy(checksum, ctx->checksum, 32);
  uint32_t count = uint32_t(ctx->length);

  uint8_t block[32] = {};
  if (ctx->fill > 0) {
    // The last block is padded with zero bytes at its high-order end.
    std::memcpy(block, ctx->block, size_t(ctx->fill));
    Fenlo__Hash(table, h, block);
    Fenlo__add_LbC(32, checksum, block);
    count += uint32_t(ctx->fill);
  } else if (count == 0) {
    // Nothing was ever fed: the empty message is one block of zero bytes.
    Fenlo__Hash(table, h, block);
  }

  uint8_t length_block[32] = {};
  StoreLe32(length_block, count * 8u);
  Fenlo__Hash(table, h, length_block);
  Fenlo__Hash(table, h, checksum);
  std::memcpy(digest, h, 32);
  return kFenloHashOk;
}
