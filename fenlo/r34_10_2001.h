// GOST R 34.10-2001 signature verification of the Fenlo GOST library: the curve
// parameters with their Montgomery constants, one public key at a time, the point
// arithmetic in Jacobian coordinates and a seedable random-source state. Every number is
// a multi-precision number of fenlo/lmath.h (word 0 most significant) in a slot of
// 8 words; byte strings from outside are big-endian. Nothing here allocates.
#pragma once

#include <cstdint>

// Result codes of the signature operations.
enum : int {
  kFenloSignOk = 0,
  kFenloSignParmsAlreadySet = 1,
  kFenloSignNoParms = 2,
  kFenloSignNoPublicKey = 3,
  kFenloSignKeyAlreadySet = 4,
  kFenloSignInvalid = 5,
  kFenloSignRZero = 6,
  kFenloSignSZero = 7,
  kFenloSignRTooLarge = 8,
  kFenloSignSTooLarge = 9,
  kFenloSignMissingArgument = 15,
  kFenloSignBadLength = 16,
};

inline constexpr uint32_t kFenloSignMagic = 0x9ABCDEF9u;
inline constexpr int kFenloSlotWords = 8;

// Point state bits (low byte of LPOINT::state).
inline constexpr uint32_t kLPointProjective = 0x01;
inline constexpr uint32_t kLPointMontgomery = 0x80;

// A point; in Jacobian form the affine point is (X / Z^2, Y / Z^3). The external form
// has X and Y as big-endian byte strings in bytes 0-63 and a zero state.
struct LPOINT {
  uint32_t x[kFenloSlotWords];
  uint32_t y[kFenloSlotWords];
  uint32_t z[kFenloSlotWords];
  uint32_t state;
};
static_assert(sizeof(LPOINT) == 100);

// Random-source state; the signature context only refers to it and tests its seeded flag.
struct RANDOM_CTX {
  uint32_t state[16];
  uint32_t counter[2];
  int16_t seeded;
};
static_assert(sizeof(RANDOM_CTX) == 76, "the key manager allocates 76 bytes");

// Context state bits.
inline constexpr uint8_t kFenloSignParmsSet = 0x01;
inline constexpr uint8_t kFenloSignKeySet = 0x04;

// Signature context. A modulus record is 8 words followed by its n'.
struct LR34_10_2001_CTX {
  uint32_t magic;
  uint8_t state;
  int32_t p_length;
  int32_t q_length;
  RANDOM_CTX* random;
  uint32_t a[kFenloSlotWords];               // Montgomery form mod p
  uint32_t b[kFenloSlotWords];               // Montgomery form mod p
  uint32_t p[kFenloSlotWords + 1];           // modulus record
  uint32_t r2_mod_p[kFenloSlotWords];
  uint32_t q[kFenloSlotWords + 1];           // modulus record
  uint32_t r2_mod_q[kFenloSlotWords];
  uint32_t q_at_p[kFenloSlotWords + 1];      // q zero-extended to p length, with n'(q)
  uint32_t r_mod_q[kFenloSlotWords];         // at q length
  uint32_t r_mod_p[kFenloSlotWords];         // Montgomery one
  uint32_t r_mod_q_at_p[kFenloSlotWords];    // at p length
  uint32_t half[kFenloSlotWords];            // 1/2, Montgomery form mod p
  LPOINT public_key;
  LPOINT base_point;
};
static_assert(sizeof(LR34_10_2001_CTX) <= 752, "the key manager allocates 752 bytes");

// With a 64-byte seed the seed becomes the generator state and the source is seeded;
// without one it is marked unseeded.
void Fenlo_ForceRandom_(RANDOM_CTX* random, const uint8_t* seed);

int Fenlo_LR34_10_2001_clear(LR34_10_2001_CTX* ctx);
// Any of p, q, a, b or the base point missing selects the built-in parameter set
// id-GostR3410-2001-TestParamSet. Lengths are in bytes; both must be 32.
int Fenlo_LR34_10_2001_set_parms(LR34_10_2001_CTX* ctx, RANDOM_CTX* random,
                                 const uint8_t* p, int p_length, const uint8_t* q,
                                 int q_length, const uint8_t* a, const uint8_t* b,
                                 const LPOINT* base_point);
int Fenlo_LR34_10_2001_set_public_key(LR34_10_2001_CTX* ctx, const LPOINT* public_key);
int Fenlo_LR34_10_2001_clear_public_key(LR34_10_2001_CTX* ctx);
// Verifies the signature r || s (64 bytes) on a 32-byte digest read as a big-endian e.
int Fenlo_LR34_10_2001_verify(LR34_10_2001_CTX* ctx, const uint8_t* digest,
                              const uint8_t* signature);
// e, r and s in internal word order, q length each: 0 valid, 5 invalid, 6/7 r/s zero,
// 8/9 r/s not below q.
int Fenlo_LCuCheck(LR34_10_2001_CTX* ctx, const uint32_t* e, const uint32_t* r,
                   const uint32_t* s);

// Point conversions; they do not look at the state bits, callers apply each once.
void Fenlo_LAffiToProj(const LR34_10_2001_CTX* ctx, LPOINT* point);
void Fenlo_LProjToAffi(const LR34_10_2001_CTX* ctx, LPOINT* point);
void Fenlo_LIntToMont(const LR34_10_2001_CTX* ctx, LPOINT* point);
void Fenlo_LMontToInt(const LR34_10_2001_CTX* ctx, LPOINT* point);
// The number reduced modulo q: p length and q length respectively.
void Fenlo_LCuModuloPQ(uint32_t* number, const LR34_10_2001_CTX* ctx);
void Fenlo_LCuModuloQQ(uint32_t* number, const LR34_10_2001_CTX* ctx);
// Point arithmetic in Jacobian coordinates and Montgomery form.
void Fenlo_LCuDub(const LR34_10_2001_CTX* ctx, LPOINT* point);
void Fenlo_LCuAdd(const LR34_10_2001_CTX* ctx, LPOINT* p1, const LPOINT* p2);
// result = k * P for a scalar of p length; result may be P itself.
void Fenlo_LCuPower(const LPOINT* point, const uint32_t* k, LPOINT* result,
                    const LR34_10_2001_CTX* ctx);
