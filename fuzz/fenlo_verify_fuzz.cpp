// GOST R 34.10-2001 verification of outside bytes: a public key (X then Y, 64 bytes), a
// digest (32 bytes) and a signature (r then s, 64 bytes), as a signed data file and a key
// registry deliver them; missing bytes are zero. The answer is one of the verifier's, the
// same when asked twice, and the context keeps its parameters and key.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fenlo/r34_10_2001.h"

namespace {

struct Verifier {
  RANDOM_CTX random{};
  LR34_10_2001_CTX ctx{};

  Verifier() {
    uint8_t seed[64] = {1};
    Fenlo_ForceRandom_(&random, seed);
    if (Fenlo_LR34_10_2001_set_parms(&ctx, &random, nullptr, 32, nullptr, 32, nullptr, nullptr,
                                     nullptr) != kFenloSignOk) {
      __builtin_trap();
    }
  }
};

bool Expected(int answer) {
  return answer == kFenloSignOk || answer == kFenloSignInvalid || answer == kFenloSignRZero ||
         answer == kFenloSignSZero || answer == kFenloSignRTooLarge ||
         answer == kFenloSignSTooLarge;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Verifier verifier;
  uint8_t input[160] = {};
  std::memcpy(input, data, size < sizeof(input) ? size : sizeof(input));

  LPOINT key{};
  std::memcpy(key.x, input, 32);
  std::memcpy(key.y, input + 32, 32);
  if (Fenlo_LR34_10_2001_set_public_key(&verifier.ctx, &key) != kFenloSignOk) __builtin_trap();
  const int answer = Fenlo_LR34_10_2001_verify(&verifier.ctx, input + 64, input + 96);
  if (!Expected(answer)) __builtin_trap();
  if (Fenlo_LR34_10_2001_verify(&verifier.ctx, input + 64, input + 96) != answer) __builtin_trap();
  if (verifier.ctx.state != (kFenloSignParmsSet | kFenloSignKeySet)) __builtin_trap();
  if (Fenlo_LR34_10_2001_clear_public_key(&verifier.ctx) != kFenloSignOk) __builtin_trap();
  return 0;
}
