// GOST 28147-89 block cipher core of the Fenlo GOST library, in table-driven form.
//
// A key is 8 words K0..K7 in host order (from 32 bytes: Ki = bytes 4i..4i+3 little-endian).
// A masked key is 16 words W0..W15 whose working key word is Ki = Wi ^ Wi+8, so that the
// key never stands whole in memory. A block is two words: word 0 = N1, word 1 = N2 (from 8
// bytes: both little-endian). Input and output block may be the same memory. None of the
// operations checks its arguments.
#pragma once

#include <cstdint>

// Words of a lookup table: four tables of 256 words, table 0 for the most significant byte
// of the step value, table 3 for the least significant one.
inline constexpr int kFenloGostTableWords = 1024;

// S-box unit: the eight 4-bit S-boxes (row 0 substitutes the most significant nibble of a
// step value, row 7 the least significant one; each entry in the low half of its byte),
// followed by the lookup table that Fenlo__InitGost expands from them.
struct PERM {
  uint8_t sbox[8][16];
  uint32_t table[kFenloGostTableWords];
};

// The library's own S-box unit, holding the S-box set of id-Gost28147-89-TestParamSet (the
// set of id-GostR3411-94-TestParamSet). Its lookup table is zero until expanded; users copy
// the unit and expand their copy.
extern PERM PERMDefault;

// Fills `table` (1024 words) from the S-box set of `unit`.
void Fenlo__InitGost(const PERM* unit, uint32_t* table);
// Writes zero over the lookup table of `unit`; the S-box set stays.
void Fenlo__ClearGost(PERM* unit);

// Encrypts one block (32-step cycle) with a masked key (16 words) or a plain key (8 words).
void Fenlo__GOSTE(const uint32_t* table, const uint32_t* masked_key, const uint32_t* in, uint32_t* out);
void Fenlo__GOSTE_(const uint32_t* table, const uint32_t* key, const uint32_t* in, uint32_t* out);
// Decrypts one block (32-step cycle); inverts the encryption under the same key.
void Fenlo__GOSTD(const uint32_t* table, const uint32_t* masked_key, const uint32_t* in, uint32_t* out);
void Fenlo__GOSTD_(const uint32_t* table, const uint32_t* key, const uint32_t* in, uint32_t* out);
// One MAC cycle: state := the 16-step cycle of (state ^ data). A MAC starts from a zero state.
void Fenlo__GOSTA(const uint32_t* table, const uint32_t* masked_key, uint32_t* state, const uint32_t* data);
void Fenlo__GOSTA_(const uint32_t* table, const uint32_t* key, uint32_t* state, const uint32_t* data);
