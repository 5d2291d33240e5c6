// GOST R 34.10-2001 signature verification of the Fenlo GOST library.
#include "fenlo/r34_10_2001.h"

#include <cstring>

#include "fenlo/lmath.h"

namespace {

constexpr int kWords = kFenloSlotWords;
constexpr int kLength = 4 * kWords;  // the one p and q length the slots hold

// id-GostR3410-2001-TestParamSet, big-endian.
constexpr uint8_t kTestP[kLength] = {
    0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x31};
constexpr uint8_t kTestQ[kLength] = {
    0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x50, 0xfe, 0x8a, 0x18, 0x92, 0x97, 0x61, 0x54, 0xc5, 0x9c, 0xfc, 0x19, 0x3a, 0xcc, 0xf5, 0xb3};
constexpr uint8_t kTestA[kLength] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07};
constexpr uint8_t kTestB[kLength] = {
    0x5f, 0xbf, 0xf4, 0x98, 0xaa, 0x93, 0x8c, 0xe7, 0x39, 0xb8, 0xe0, 0x22, 0xfb, 0xaf, 0xef, 0x40,
    0x56, 0x3f, 0x6e, 0x6a, 0x34, 0x72, 0xfc, 0x2a, 0x51, 0x4c, 0x0c, 0xe9, 0xda, 0xe2, 0x3b, 0x7e};
constexpr uint8_t kTestBaseX[kLength] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02};
constexpr uint8_t kTestBaseY[kLength] = {
    0x08, 0xe2, 0xa8, 0xa0, 0xe6, 0x51, 0x47, 0xd4, 0xbd, 0x63, 0x16, 0x03, 0x0e, 0x16, 0xd1, 0x9c,
    0x85, 0xc9, 0x7f, 0x0a, 0x9c, 0xa2, 0x67, 0x12, 0x2b, 0x96, 0xab, 0xbc, 0xea, 0x7e, 0x8f, 0xc8};

int PWords(const LR34_10_2001_CTX* ctx) { return ctx->p_length / 4; }
int QWords(const LR34_10_2001_CTX* ctx) { return ctx->q_length / 4; }

bool IsZero(int n, const uint32_t* a) {
  for (int i = 0; i < n; ++i) {
    if (a[i] != 0) return false;
  }
  return true;
}

// Words of a big-endian byte string into internal order.
void LoadBigEndian(uint32_t* words, const uint8_t* bytes, int count) {
  std::memcpy(words, bytes, sizeof(uint32_t) * count);
  for (int i = 0; i < count; ++i) words[i] = HTonL(words[i]);
}

void SetSmall(int n, uint32_t* a, uint32_t value) {
  std::memset(a, 0, sizeof(uint32_t) * n);
  a[n - 1] = value;
}

// Arithmetic modulo p in Montgomery form: out := x op y; out may be x or y.
void MulP(const LR34_10_2001_CTX* ctx, uint32_t* out, const uint32_t* x, const uint32_t* y) {
  uint32_t t[kWords];
  std::memcpy(t, x, sizeof(t));
  Fenlo_LmultC(t, y, ctx->p, PWords(ctx));
  std::memcpy(out, t, sizeof(t));
}
void AddP(const LR34_10_2001_CTX* ctx, uint32_t* out, const uint32_t* x, const uint32_t* y) {
  uint32_t t[kWords];
  std::memcpy(t, x, sizeof(t));
  Fenlo_Ladd_PC(PWords(ctx), t, y, ctx->p);
  std::memcpy(out, t, sizeof(t));
}
void SubP(const LR34_10_2001_CTX* ctx, uint32_t* out, const uint32_t* x, const uint32_t* y) {
  uint32_t t[kWords];
  std::memcpy(t, x, sizeof(t));
  Fenlo_Lsub_PC(PWords(ctx), t, y, ctx->p);
  std::memcpy(out, t, sizeof(t));
}

void SetInfinity(const LR34_10_2001_CTX* ctx, LPOINT* point) {
  std::memcpy(point->x, ctx->r_mod_p, sizeof(point->x));
  std::memcpy(point->y, ctx->r_mod_p, sizeof(point->y));
  std::memset(point->z, 0, sizeof(point->z));
}

// An external point record (big-endian X and Y) in Jacobian Montgomery form.
void LoadPoint(const LR34_10_2001_CTX* ctx, LPOINT* point, const LPOINT* external) {
  std::memset(point, 0, sizeof(*point));
  LoadBigEndian(point->x, reinterpret_cast<const uint8_t*>(external->x), PWords(ctx));
  LoadBigEndian(point->y, reinterpret_cast<const uint8_t*>(external->y), PWords(ctx));
  // The external form is plain affine by definition; its Z and state carry nothing.
  Fenlo_LAffiToProj(ctx, point);
  Fenlo_LIntToMont(ctx, point);
}

// Fills every field from curve parameters given as big-endian byte strings.
void DeriveParms(LR34_10_2001_CTX* ctx, const uint8_t* p, const uint8_t* q,
                 const uint8_t* a, const uint8_t* b, const LPOINT* base_point) {
  ctx->p_length = kLength;
  ctx->q_length = kLength;
  const int np = PWords(ctx);
  const int nq = QWords(ctx);
  LoadBigEndian(ctx->p, p, np);
  ctx->p[np] = Fenlo_LEPSCount(ctx->p[np - 1]);
  LoadBigEndian(ctx->q, q, nq);
  ctx->q[nq] = Fenlo_LEPSCount(ctx->q[nq - 1]);
  LoadBigEndian(ctx->a, a, np);
  LoadBigEndian(ctx->b, b, np);

  uint32_t one[kWords];
  SetSmall(np, one, 1);
  Fenlo_LroundC(ctx->r2_mod_p, one, ctx->p, np);
  Fenlo_LroundC(ctx->r2_mod_p, ctx->r2_mod_p, ctx->p, np);
  SetSmall(nq, one, 1);
  Fenlo_LroundC(ctx->r2_mod_q, one, ctx->q, nq);
  Fenlo_LroundC(ctx->r2_mod_q, ctx->r2_mod_q, ctx->q, nq);
  Fenlo_LmultC(ctx->a, ctx->r2_mod_p, ctx->p, np);
  Fenlo_LmultC(ctx->b, ctx->r2_mod_p, ctx->p, np);

  // q at p length: zero words in front, n'(q) behind.
  std::memset(ctx->q_at_p, 0, sizeof(ctx->q_at_p));
  std::memcpy(ctx->q_at_p + (np - nq), ctx->q, sizeof(uint32_t) * nq);
  ctx->q_at_p[np] = ctx->q[nq];

  SetSmall(np, one, 1);
  Fenlo_LroundC(ctx->r_mod_p, one, ctx->p, np);
  Fenlo_LroundC(ctx->r_mod_q_at_p, one, ctx->q_at_p, np);
  SetSmall(nq, one, 1);
  Fenlo_LroundC(ctx->r_mod_q, one, ctx->q, nq);

  // 1/2 = 2^(p-2) mod p, kept in Montgomery form.
  uint32_t two[kWords];
  uint32_t exponent[kWords];
  SetSmall(np, two, 2);
  Fenlo_LmultC(two, ctx->r2_mod_p, ctx->p, np);
  std::memcpy(exponent, ctx->p, sizeof(uint32_t) * np);
  uint32_t small[kWords];
  SetSmall(np, small, 2);
  Fenlo_Lsub_LC(np, exponent, small);
  Fenlo_LpowerC(two, exponent, ctx->half, 0, ctx->p, np);

  LoadPoint(ctx, &ctx->base_point, base_point);
}

}  // namespace

void Fenlo_ForceRandom_(RANDOM_CTX* random, const uint8_t* seed) {
  if (random == nullptr) return;
  if (seed == nullptr) {
    random->seeded = 0;
    return;
  }
  std::memcpy(random->state, seed, sizeof(random->state));
  random->counter[0] = 0;
  random->counter[1] = 0;
  random->seeded = 1;
}

int Fenlo_LR34_10_2001_clear(LR34_10_2001_CTX* ctx) {
  if (ctx == nullptr) return kFenloSignMissingArgument;
  std::memset(ctx, 0, sizeof(*ctx));
  ctx->magic = kFenloSignMagic;
  return kFenloSignOk;
}

int Fenlo_LR34_10_2001_set_parms(LR34_10_2001_CTX* ctx, RANDOM_CTX* random,
                                 const uint8_t* p, int p_length, const uint8_t* q,
                                 int q_length, const uint8_t* a, const uint8_t* b,
                                 const LPOINT* base_point) {
  if (ctx == nullptr || random == nullptr) return kFenloSignMissingArgument;
  if (q_length != kLength) return kFenloSignBadLength;
  const bool built_in = p == nullptr || q == nullptr || a == nullptr || b == nullptr ||
                        base_point == nullptr;
  // Every number lives in an 8-word slot and q is widened to p length, so a curve of any
  // other p length would not fit.
  if (!built_in && p_length != kLength) return kFenloSignBadLength;
  if (ctx->magic == kFenloSignMagic && (ctx->state & kFenloSignParmsSet) != 0) {
    return kFenloSignParmsAlreadySet;
  }
  if (random->seeded != 1) return kFenloSignMissingArgument;
  if (ctx->magic != kFenloSignMagic) Fenlo_LR34_10_2001_clear(ctx);

  if (built_in) {
    LPOINT base{};
    std::memcpy(base.x, kTestBaseX, kLength);
    std::memcpy(base.y, kTestBaseY, kLength);
    DeriveParms(ctx, kTestP, kTestQ, kTestA, kTestB, &base);
  } else {
    DeriveParms(ctx, p, q, a, b, base_point);
  }
  ctx->random = random;
  ctx->state |= kFenloSignParmsSet;
  return kFenloSignOk;
}

int Fenlo_LR34_10_2001_set_public_key(LR34_10_2001_CTX* ctx, const LPOINT* public_key) {
  if (ctx == nullptr || public_key == nullptr) return kFenloSignMissingArgument;
  if ((ctx->state & kFenloSignParmsSet) == 0) return kFenloSignNoParms;
  if ((ctx->state & kFenloSignKeySet) != 0) return kFenloSignKeyAlreadySet;
  LoadPoint(ctx, &ctx->public_key, public_key);
  ctx->state |= kFenloSignKeySet;
  return kFenloSignOk;
}

int Fenlo_LR34_10_2001_clear_public_key(LR34_10_2001_CTX* ctx) {
  if (ctx == nullptr) return kFenloSignMissingArgument;
  if ((ctx->state & kFenloSignParmsSet) == 0) return kFenloSignNoParms;
  std::memset(&ctx->public_key, 0, sizeof(ctx->public_key));
  ctx->state &= static_cast<uint8_t>(~kFenloSignKeySet);
  return kFenloSignOk;
}

int Fenlo_LR34_10_2001_verify(LR34_10_2001_CTX* ctx, const uint8_t* digest,
                              const uint8_t* signature) {
  if (ctx == nullptr || digest == nullptr || signature == nullptr) {
    return kFenloSignMissingArgument;
  }
  if ((ctx->state & kFenloSignParmsSet) == 0) return kFenloSignNoParms;
  if ((ctx->state & kFenloSignKeySet) == 0) return kFenloSignNoPublicKey;
  const int nq = QWords(ctx);
  uint32_t values[3 * kWords];  // e, r, s
  LoadBigEndian(values, digest, nq);
  LoadBigEndian(values + nq, signature, 2 * nq);
  return Fenlo_LCuCheck(ctx, values, values + nq, values + 2 * nq);
}

int Fenlo_LCuCheck(LR34_10_2001_CTX* ctx, const uint32_t* e_in, const uint32_t* r,
                   const uint32_t* s) {
  const int nq = QWords(ctx);
  const int np = PWords(ctx);
  if (IsZero(nq, r)) return kFenloSignRZero;
  if (IsZero(nq, s)) return kFenloSignSZero;
  uint32_t e[kWords];
  std::memcpy(e, e_in, sizeof(uint32_t) * nq);
  if (Fenlo_Lcmp_LC(nq, e, ctx->q) >= 0) Fenlo_LCuModuloQQ(e, ctx);
  if (Fenlo_Lcmp_LC(nq, r, ctx->q) >= 0) return kFenloSignRTooLarge;
  if (Fenlo_Lcmp_LC(nq, s, ctx->q) >= 0) return kFenloSignSTooLarge;
  if (IsZero(nq, e)) SetSmall(nq, e, 1);

  // v = e^(q-2) mod q.
  uint32_t exponent[kWords];
  uint32_t two[kWords];
  std::memcpy(exponent, ctx->q, sizeof(uint32_t) * nq);
  SetSmall(nq, two, 2);
  Fenlo_Lsub_LC(nq, exponent, two);
  uint32_t v[kWords];
  Fenlo_LmultC(e, ctx->r2_mod_q, ctx->q, nq);
  Fenlo_LpowerC(e, exponent, v, 1, ctx->q, nq);

  // z1 = s v mod q, z2 = (q - r) v mod q, widened to p length.
  uint32_t z1[kWords] = {};
  uint32_t z2[kWords] = {};
  uint32_t* z1q = z1 + (np - nq);
  uint32_t* z2q = z2 + (np - nq);
  std::memcpy(z1q, s, sizeof(uint32_t) * nq);
  Fenlo_LmultC(z1q, v, ctx->q, nq);
  Fenlo_LmultC(z1q, ctx->r2_mod_q, ctx->q, nq);
  std::memcpy(z2q, ctx->q, sizeof(uint32_t) * nq);
  Fenlo_Lsub_LC(nq, z2q, r);
  Fenlo_LmultC(z2q, v, ctx->q, nq);
  Fenlo_LmultC(z2q, ctx->r2_mod_q, ctx->q, nq);

  // C = z1 P + z2 Q; its x modulo q must be r.
  LPOINT c;
  LPOINT c2;
  Fenlo_LCuPower(&ctx->base_point, z1, &c, ctx);
  Fenlo_LCuPower(&ctx->public_key, z2, &c2, ctx);
  Fenlo_LCuAdd(ctx, &c, &c2);
  Fenlo_LProjToAffi(ctx, &c);
  Fenlo_LMontToInt(ctx, &c);
  Fenlo_LCuModuloPQ(c.x, ctx);
  uint32_t r_wide[kWords] = {};
  std::memcpy(r_wide + (np - nq), r, sizeof(uint32_t) * nq);
  return Fenlo_Lcmp_LC(np, c.x, r_wide) == 0 ? kFenloSignOk : kFenloSignInvalid;
}

void Fenlo_LAffiToProj(const LR34_10_2001_CTX* ctx, LPOINT* point) {
  if ((point->state & kLPointMontgomery) != 0) {
    std::memcpy(point->z, ctx->r_mod_p, sizeof(point->z));
  } else {
    SetSmall(PWords(ctx), point->z, 1);
  }
  point->state |= kLPointProjective;
}

void Fenlo_LProjToAffi(const LR34_10_2001_CTX* ctx, LPOINT* point) {
  const int np = PWords(ctx);
  const bool plain = (point->state & kLPointMontgomery) == 0;
  if (plain) Fenlo_LIntToMont(ctx, point);
  uint32_t exponent[kWords];
  uint32_t two[kWords];
  std::memcpy(exponent, ctx->p, sizeof(uint32_t) * np);
  SetSmall(np, two, 2);
  Fenlo_Lsub_LC(np, exponent, two);
  uint32_t z_inv[kWords];
  uint32_t z_inv2[kWords];
  Fenlo_LpowerC(point->z, exponent, z_inv, 0, ctx->p, np);
  MulP(ctx, z_inv2, z_inv, z_inv);
  MulP(ctx, point->x, point->x, z_inv2);
  MulP(ctx, z_inv2, z_inv2, z_inv);
  MulP(ctx, point->y, point->y, z_inv2);
  if (plain) Fenlo_LMontToInt(ctx, point);
  point->state &= ~kLPointProjective;
}

void Fenlo_LIntToMont(const LR34_10_2001_CTX* ctx, LPOINT* point) {
  const int np = PWords(ctx);
  Fenlo_LmultC(point->x, ctx->r2_mod_p, ctx->p, np);
  Fenlo_LmultC(point->y, ctx->r2_mod_p, ctx->p, np);
  Fenlo_LmultC(point->z, ctx->r2_mod_p, ctx->p, np);
  point->state |= kLPointMontgomery;
}

void Fenlo_LMontToInt(const LR34_10_2001_CTX* ctx, LPOINT* point) {
  const int np = PWords(ctx);
  uint32_t one[kWords];
  SetSmall(np, one, 1);
  Fenlo_LmultC(point->x, one, ctx->p, np);
  Fenlo_LmultC(point->y, one, ctx->p, np);
  Fenlo_LmultC(point->z, one, ctx->p, np);
  point->state &= ~kLPointMontgomery;
}

namespace {

// Brings a number of n words below q: a Montgomery product with R mod q keeps its residue.
void ReduceModQ(uint32_t* number, const uint32_t* q_record, const uint32_t* r_mod_q, int n) {
  if (Fenlo_Lcmp_LC(n, number, q_record) < 0) return;
  Fenlo_LmultC(number, r_mod_q, q_record, n);
  while (Fenlo_Lcmp_LC(n, number, q_record) >= 0) Fenlo_Lsub_LC(n, number, q_record);
}

}  // namespace

void Fenlo_LCuModuloPQ(uint32_t* number, const LR34_10_2001_CTX* ctx) {
  ReduceModQ(number, ctx->q_at_p, ctx->r_mod_q_at_p, PWords(ctx));
}

void Fenlo_LCuModuloQQ(uint32_t* number, const LR34_10_2001_CTX* ctx) {
  ReduceModQ(number, ctx->q, ctx->r_mod_q, QWords(ctx));
}

void Fenlo_LCuDub(const LR34_10_2001_CTX* ctx, LPOINT* point) {
  const int np = PWords(ctx);
  if (IsZero(np, point->y) || IsZero(np, point->z)) {
    SetInfinity(ctx, point);
    return;
  }
  uint32_t m[kWords], t[kWords], y2[kWords], s[kWords], x3[kWords], y3[kWords];
  // M = 3 X^2 + a Z^4
  MulP(ctx, t, point->x, point->x);
  AddP(ctx, m, t, t);
  AddP(ctx, m, m, t);
  MulP(ctx, t, point->z, point->z);
  MulP(ctx, t, t, t);
  MulP(ctx, t, t, ctx->a);
  AddP(ctx, m, m, t);
  // Z' = 2 Y Z
  MulP(ctx, t, point->y, point->z);
  AddP(ctx, point->z, t, t);
  // S = 4 X Y^2
  MulP(ctx, y2, point->y, point->y);
  MulP(ctx, s, point->x, y2);
  AddP(ctx, s, s, s);
  AddP(ctx, s, s, s);
  // X' = M^2 - 2 S
  MulP(ctx, x3, m, m);
  SubP(ctx, x3, x3, s);
  SubP(ctx, x3, x3, s);
  // Y' = M (S - X') - 8 Y^4
  SubP(ctx, y3, s, x3);
  MulP(ctx, y3, y3, m);
  MulP(ctx, t, y2, y2);
  AddP(ctx, t, t, t);
  AddP(ctx, t, t, t);
  AddP(ctx, t, t, t);
  SubP(ctx, y3, y3, t);
  std::memcpy(point->x, x3, sizeof(x3));
  std::memcpy(point->y, y3, sizeof(y3));
}

void Fenlo_LCuAdd(const LR34_10_2001_CTX* ctx, LPOINT* p1, const LPOINT* p2) {
  const int np = PWords(ctx);
  uint32_t u1[kWords], s1[kWords], u2[kWords], s2[kWords], t[kWords];
  const bool z2_is_one = Fenlo_Lcmp_LC(np, p2->z, ctx->r_mod_p) == 0;
  if (!z2_is_one) {
    MulP(ctx, t, p2->z, p2->z);
    MulP(ctx, u1, p1->x, t);
    MulP(ctx, t, t, p2->z);
    MulP(ctx, s1, p1->y, t);
  } else {
    std::memcpy(u1, p1->x, sizeof(u1));
    std::memcpy(s1, p1->y, sizeof(s1));
  }
  MulP(ctx, t, p1->z, p1->z);
  MulP(ctx, u2, p2->x, t);
  MulP(ctx, t, t, p1->z);
  MulP(ctx, s2, p2->y, t);
  uint32_t w[kWords], r[kWords];
  SubP(ctx, w, u1, u2);
  SubP(ctx, r, s1, s2);
  if (IsZero(np, w)) {
    if (IsZero(np, r)) {
      Fenlo_LCuDub(ctx, p1);  // P1 = P2
    } else {
      SetInfinity(ctx, p1);  // P1 = -P2
    }
    return;
  }
  uint32_t sum_u[kWords], sum_s[kWords], w2[kWords], tw2[kWords], v[kWords];
  AddP(ctx, sum_u, u1, u2);
  AddP(ctx, sum_s, s1, s2);
  // Z3 = Z1 Z2 W
  if (!z2_is_one) MulP(ctx, p1->z, p1->z, p2->z);
  MulP(ctx, p1->z, p1->z, w);
  // X3 = R^2 - T W^2
  MulP(ctx, w2, w, w);
  MulP(ctx, tw2, sum_u, w2);
  MulP(ctx, p1->x, r, r);
  SubP(ctx, p1->x, p1->x, tw2);
  // V = T W^2 - 2 X3; Y3 = (R V - M W^3) / 2
  SubP(ctx, v, tw2, p1->x);
  SubP(ctx, v, v, p1->x);
  MulP(ctx, v, v, r);
  MulP(ctx, t, w2, w);
  MulP(ctx, t, t, sum_s);
  SubP(ctx, v, v, t);
  MulP(ctx, p1->y, v, ctx->half);
}

void Fenlo_LCuPower(const LPOINT* point, const uint32_t* k, LPOINT* result,
                    const LR34_10_2001_CTX* ctx) {
  const int bits = 32 * PWords(ctx);
  int bit = 0;  // 0 is the most significant bit of word 0
  while (bit < bits && ((k[bit / 32] >> (31 - bit % 32)) & 1) == 0) ++bit;
  LPOINT acc = *point;
  if (bit == bits) {
    SetInfinity(ctx, &acc);  // k = 0
  } else {
    for (++bit; bit < bits; ++bit) {
      Fenlo_LCuDub(ctx, &acc);
      if ((k[bit / 32] >> (31 - bit % 32)) & 1) Fenlo_LCuAdd(ctx, &acc, point);
    }
  }
  *result = acc;
}
