// GOST R 34.11-94 hash (256-bit digest) of the Fenlo GOST library, computed incrementally
// through a caller-owned context. Every 256-bit value (H, a message block, the checksum,
// the length block, the digest) is a string of 32 bytes with byte 0 least significant.
//
// Calling order: clear (or a zero-filled context), init, any number of updates, final,
// clear. Final does not advance the context: a second final gives the same digest and
// further updates continue the same message. Nothing is allocated.
#pragma once

#include <cstdint>

#include "fenlo/gost28147.h"

// Random-source state of the signature part; the hash only records a reference to it.
struct RANDOM_CTX;

// Results of the hash operations.
inline constexpr int kFenloHashOk = 0;
inline constexpr int kFenloHashAlreadyInitialised = 1;
inline constexpr int kFenloHashNotInitialised = 2;
inline constexpr int kFenloHashBadArgument = 15;

// Magic value of a cleared context.
inline constexpr uint32_t kFenloHashMagic = 0x9ABCDEF5;

// Hash context. The context does not own the S-box unit or the random source: the caller
// keeps both alive until the context is cleared.
struct R34_11_1994_CTX {
  uint32_t magic;
  uint8_t block[32];      // bytes of the current block
  uint8_t h[32];          // running hash value
  uint8_t checksum[32];   // sum of all compressed blocks modulo 2^256
  int32_t length;         // bytes in blocks already compressed (wraps at 2^32)
  int32_t fill;           // bytes in the block buffer
  uint32_t initialised;   // 1 after a successful init
  RANDOM_CTX* random;
  PERM* perm;
};

// Expands the lookup table of `perm` and starts a digest from `start` (32 bytes, each
// 4-byte group reversed before use) or from zero. 0; 15 when the context, the S-box unit or
// the random source is missing; 1 when the context is already initialised.
int Fenlo_R34_11_1994_init(R34_11_1994_CTX* ctx, PERM* perm, RANDOM_CTX* random, const uint8_t* start);
// Feeds `length` bytes; a length of 0 or below changes nothing. 0; 15 when the context or
// the bytes are missing; 2 when the context is not initialised.
int Fenlo_R34_11_1994_update(R34_11_1994_CTX* ctx, const uint8_t* data, int32_t length);
// Writes the 32-byte digest of everything fed so far. 0; 15 when the context or the digest
// buffer is missing; 2 when the context is not initialised.
int Fenlo_R34_11_1994_final(R34_11_1994_CTX* ctx, uint8_t* digest);
// Writes zero over the whole context and sets the magic. 0; 15 when the context is missing.
int Fenlo_R34_11_1994_clear(R34_11_1994_CTX* ctx);

// One step of the standard: H := step(H, M) with the lookup table of an expanded S-box unit.
void Fenlo__Hash(const uint32_t* table, uint8_t* h, const uint8_t* m);
// The transposition P: out byte i + 4k = in byte 8i + k.
void Fenlo_P_P(const uint8_t* in, uint8_t* out);
// One application of psi, in place.
void Fenlo_R_R(uint8_t* value);
// The transformation A.
void Fenlo_A_A(const uint8_t* in, uint8_t* out);
