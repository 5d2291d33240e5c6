// Multi-precision unsigned arithmetic of the Fenlo GOST library.
//
// A number is an array of n 32-bit words, word 0 most significant, word n-1 least
// significant; n travels with every call (1 to 64). A modulus record is the n words of an
// odd modulus M followed by n' = -M^-1 mod 2^32 (Fenlo_LEPSCount of M's last word). The
// Montgomery form of x is x * R mod M with R = 2^(32n). Nothing here allocates: the
// temporaries live in fixed local buffers of at most 65 words.
#pragma once

#include <cstdint>

// Largest word count accepted by the Montgomery operations.
inline constexpr int kFenloMaxWords = 64;

// -1, 0 or 1 as A is below, equal to or above B (unsigned, compared from word 0).
int Fenlo_Lcmp_LC(int n, const uint32_t* a, const uint32_t* b);
// A := A + B mod 2^(32n); returns the carry out.
uint32_t Fenlo_Ladd_LC(int n, uint32_t* a, const uint32_t* b);
// A := A - B mod 2^(32n); returns the borrow.
uint32_t Fenlo_Lsub_LC(int n, uint32_t* a, const uint32_t* b);
// A := A + B over little-endian byte strings of `count` bytes; returns the final carry.
uint32_t Fenlo__add_LbC(int count, uint8_t* a, const uint8_t* b);
// A := A << 1; returns the bit shifted out of word 0.
uint32_t Fenlo_Lshl_LC(int n, uint32_t* a);
// A := A >> 1; returns the bit shifted out of word n-1.
uint32_t Fenlo_Lshr_LC(int n, uint32_t* a);
// Q := A div B, R := A mod B; B must not be zero. Q and R must not overlap A or B.
int Fenlo_Ldiv_LC(int n, const uint32_t* a, const uint32_t* b, uint32_t* q, uint32_t* r);
// A := (A + B) mod M and A := (A - B) mod M, for A and B below M.
int Fenlo_Ladd_PC(int n, uint32_t* a, const uint32_t* b, const uint32_t* m);
int Fenlo_Lsub_PC(int n, uint32_t* a, const uint32_t* b, const uint32_t* m);
// D := S * 2^(32n) mod M (M is the plain n words); D and S may be the same array.
// Applied to 1 it gives Montgomery one, applied twice R^2 mod M.
int Fenlo_LroundC(uint32_t* d, const uint32_t* s, const uint32_t* m, int n);
// n' with n' * w = -1 mod 2^32 for odd w; 0 for even w (no inverse).
uint32_t Fenlo_LEPSCount(uint32_t w);
// A := A * B * R^-1 mod M, fully reduced; `mod` is a modulus record. Return 1 and leave A
// untouched when n is outside 1..64.
int Fenlo_LmultC(uint32_t* a, const uint32_t* b, const uint32_t* mod, int n);
// As Fenlo_LmultC with B given masked: 2n words whose halves XOR to B.
int Fenlo_LmultCm(uint32_t* a, const uint32_t* masked_b, const uint32_t* mod, int n);
// A := A * A * R^-1 mod M.
int Fenlo_Lpower2C(uint32_t* a, const uint32_t* mod, int n);
// Out := X^E with X and the result in Montgomery form; a non-zero `plain` converts the
// result to plain form. X and Out may be the same array.
int Fenlo_LpowerC(const uint32_t* x, const uint32_t* e, uint32_t* out, int plain,
                  const uint32_t* mod, int n);

// Byte-order helpers; the host is little-endian.
inline uint32_t HTonL(uint32_t v) { return __builtin_bswap32(v); }
inline uint16_t HTonS(uint16_t v) { return __builtin_bswap16(v); }
inline uint64_t HTonQ(uint64_t v) { return __builtin_bswap64(v); }
inline uint64_t SwapQ(uint64_t v) { return (v << 32) | (v >> 32); }
// Conversion between host order and the hash's little-endian word order: nothing to do
// on this host.
inline void HTON(uint32_t* /*words*/, int /*count*/) {}
inline uint32_t _HTONL(uint32_t v) { return v; }
