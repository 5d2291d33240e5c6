// GOST R 34.10-2001 verification with the published example of the standard (test curve,
// public key, digest e and signature r, s) and its tampered forms, the refusals of the
// context's state machine, and the point arithmetic against points computed independently.
#include "fenlo/r34_10_2001.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fenlo/lmath.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Internal words (word 0 most significant) of a 64-digit hex number.
std::array<uint32_t, 8> Words(const std::string& hex) {
  std::array<uint32_t, 8> w{};
  for (int i = 0; i < 8; ++i) w[i] = static_cast<uint32_t>(std::stoul(hex.substr(8 * i, 8), nullptr, 16));
  return w;
}

const std::string kP = "8000000000000000000000000000000000000000000000000000000000000431";
const std::string kQ = "8000000000000000000000000000000150FE8A1892976154C59CFC193ACCF5B3";
const std::string kA = "0000000000000000000000000000000000000000000000000000000000000007";
const std::string kB = "5FBFF498AA938CE739B8E022FBAFEF40563F6E6A3472FC2A514C0CE9DAE23B7E";
const std::string kPx = "0000000000000000000000000000000000000000000000000000000000000002";
const std::string kPy = "08E2A8A0E65147D4BD6316030E16D19C85C97F0A9CA267122B96ABBCEA7E8FC8";
const std::string kD = "7A929ADE789BB9BE10ED359DD39A72C11B60961F49397EEE1D19CE9891EC3B28";
const std::string kQx = "7F2B49E270DB6D90D8595BEC458B50C58585BA1D4E9B788F6689DBD8E56FD80B";
const std::string kQy = "26F1B489D6701DD185C8413A977B3CBBAF64D1C593D26627DFFB101A87FF77DA";
const std::string kE = "2DFBC1B372D89A1188C09C52E0EEC61FCE52032AB1022E8E67ECE6672B043EE5";
const std::string kR = "41AA28D2F1AB148280CD9ED56FEDA41974053554A42767B83AD043FD39DC0493";
const std::string kS = "01456C64BA4642A1653C235A98A60249BCD6D3F746B631DF928014F6C5BF9C40";
// e + q: the example digest not yet reduced.
const std::string kEPlusQ = "ADFBC1B372D89A1188C09C52E0EEC6211F508D4343998FE32D89E28065D13498";
// The example's r with s = (r d + k) mod q for the example's k: a signature on e = 1.
const std::string kSForEOne = "2101DCCCABE45DF9FEB8BAE91FB31A8872687A181C23587C3274CB3F88B4650C";
// 2P of the test curve, affine.
const std::string k2Px = "6FE27A3E0ACED6E9DB874C05A9C7395BE62E32982ED2A1BC5C92CFC195FE9768";
const std::string k2Py = "2194A807F376B7587D1C37CFC1327EAE83F6CBBEE4AFC1DAA94B6FCC19C9A1FF";
const std::string kZero = std::string(64, '0');
const std::string kOnes = std::string(64, 'F');

// The external form of a point: big-endian X and Y, zero Z and state.
LPOINT ExternalPoint(const std::string& x, const std::string& y) {
  LPOINT point{};
  const Bytes bx = FromHex(x);
  const Bytes by = FromHex(y);
  std::memcpy(point.x, bx.data(), 32);
  std::memcpy(point.y, by.data(), 32);
  return point;
}

class R34_10_2001Test : public testing::Test {
 protected:
  void SetUp() override {
    uint8_t seed[64];
    for (int i = 0; i < 64; ++i) seed[i] = static_cast<uint8_t>(i * 7 + 1);
    Fenlo_ForceRandom_(&random_, seed);
    std::memset(&ctx_, 0, sizeof(ctx_));
    ASSERT_EQ(Fenlo_LR34_10_2001_set_parms(&ctx_, &random_, nullptr, 32, nullptr, 32, nullptr,
                                           nullptr, nullptr),
              kFenloSignOk);
  }

  void SetKey(const std::string& x, const std::string& y) {
    const LPOINT key = ExternalPoint(x, y);
    ASSERT_EQ(Fenlo_LR34_10_2001_set_public_key(&ctx_, &key), kFenloSignOk);
  }

  int Verify(const std::string& e, const std::string& r, const std::string& s) {
    const Bytes digest = FromHex(e);
    const Bytes signature = FromHex(r + s);
    return Fenlo_LR34_10_2001_verify(&ctx_, digest.data(), signature.data());
  }

  // A point's affine plain coordinates as words.
  void ExpectAffine(LPOINT point, const std::string& x, const std::string& y) {
    Fenlo_LProjToAffi(&ctx_, &point);
    Fenlo_LMontToInt(&ctx_, &point);
    EXPECT_EQ(std::memcmp(point.x, Words(x).data(), 32), 0) << "x";
    EXPECT_EQ(std::memcmp(point.y, Words(y).data(), 32), 0) << "y";
  }

  static std::array<uint32_t, 8> Words(const uint32_t* w) {
    std::array<uint32_t, 8> out;
    std::memcpy(out.data(), w, 32);
    return out;
  }
  static std::array<uint32_t, 8> Words(const std::string& hex) { return ::Words(hex); }

  RANDOM_CTX random_{};
  LR34_10_2001_CTX ctx_;
};

TEST_F(R34_10_2001Test, BuiltInParameterSet) {
  EXPECT_EQ(ctx_.magic, kFenloSignMagic);
  EXPECT_EQ(ctx_.state, kFenloSignParmsSet);
  EXPECT_EQ(ctx_.p_length, 32);
  EXPECT_EQ(ctx_.q_length, 32);
  EXPECT_EQ(ctx_.random, &random_);
  EXPECT_EQ(std::memcmp(ctx_.p, Words(kP).data(), 32), 0);
  EXPECT_EQ(ctx_.p[8], 0x883B2B2Fu);
  EXPECT_EQ(ctx_.q[8], 0x34713E85u);
  const std::array<uint32_t, 8> r2 = {0, 0, 0, 0, 0, 0, 0, 0x464584};
  EXPECT_EQ(Words(ctx_.r2_mod_p), r2);
  // a = 7 in Montgomery form is p - 0x3AAE.
  std::array<uint32_t, 8> a_mont = Words(kP);
  const std::array<uint32_t, 8> delta = {0, 0, 0, 0, 0, 0, 0, 0x3AAE};
  Fenlo_Lsub_LC(8, a_mont.data(), delta.data());
  EXPECT_EQ(Words(ctx_.a), a_mont);
  // 1/2 doubled is Montgomery one.
  std::array<uint32_t, 8> one = Words(ctx_.half);
  Fenlo_Ladd_PC(8, one.data(), ctx_.half, ctx_.p);
  EXPECT_EQ(one, Words(ctx_.r_mod_p));
  EXPECT_EQ(ctx_.base_point.state, kLPointProjective | kLPointMontgomery);
  ExpectAffine(ctx_.base_point, kPx, kPy);
}

TEST_F(R34_10_2001Test, ExplicitCurveGivesTheBuiltInContext) {
  LR34_10_2001_CTX explicit_ctx;
  std::memset(&explicit_ctx, 0, sizeof(explicit_ctx));
  const Bytes p = FromHex(kP), q = FromHex(kQ), a = FromHex(kA), b = FromHex(kB);
  const LPOINT base = ExternalPoint(kPx, kPy);
  ASSERT_EQ(Fenlo_LR34_10_2001_set_parms(&explicit_ctx, &random_, p.data(), 32, q.data(), 32,
                                         a.data(), b.data(), &base),
            kFenloSignOk);
  EXPECT_EQ(std::memcmp(&explicit_ctx, &ctx_, sizeof(ctx_)), 0);
}

TEST_F(R34_10_2001Test, PublishedExampleAndTamperedForms) {
  SetKey(kQx, kQy);
  // The example's digest and signature with bit flips in each part.
  struct Case {
    const char* name;
    std::string e, r, s;
    int expected;
  };
  auto flip_last = [](std::string hex) {
    hex[63] = hex[63] == '0' ? '1' : '0';
    return hex;
  };
  auto flip_first = [](std::string hex) {
    hex[0] = hex[0] == '0' ? '1' : '0';
    return hex;
  };
  Bytes reversed = FromHex(kE);
  std::reverse(reversed.begin(), reversed.end());
  std::string reversed_hex;
  for (uint8_t byte : reversed) {
    char buf[3];
    std::snprintf(buf, sizeof(buf), "%02X", byte);
    reversed_hex += buf;
  }
  const Case cases[] = {
      {"example", kE, kR, kS, kFenloSignOk},
      {"digest above q reduced", kEPlusQ, kR, kS, kFenloSignOk},
      {"digest last bit", flip_last(kE), kR, kS, kFenloSignInvalid},
      {"digest first bit", flip_first(kE), kR, kS, kFenloSignInvalid},
      {"digest read little-endian", reversed_hex, kR, kS, kFenloSignInvalid},
      {"r changed", kE, flip_last(kR), kS, kFenloSignInvalid},
      {"s changed", kE, kR, flip_last(kS), kFenloSignInvalid},
      {"r and s swapped", kE, kS, kR, kFenloSignInvalid},
      {"r zero", kE, kZero, kS, kFenloSignRZero},
      {"s zero", kE, kR, kZero, kFenloSignSZero},
      {"r and s zero", kE, kZero, kZero, kFenloSignRZero},
      {"r is q", kE, kQ, kS, kFenloSignRTooLarge},
      {"s is q", kE, kR, kQ, kFenloSignSTooLarge},
      {"r all ones", kE, kOnes, kS, kFenloSignRTooLarge},
      {"s all ones", kE, kR, kOnes, kFenloSignSTooLarge},
      {"r zero before s too large", kE, kZero, kQ, kFenloSignRZero},
      // e = 0 is taken as e = 1: a zero digest, a digest of q and one of 1 share a signature.
      {"digest zero", kZero, kR, kSForEOne, kFenloSignOk},
      {"digest q", kQ, kR, kSForEOne, kFenloSignOk},
      {"digest one", kZero.substr(0, 63) + "1", kR, kSForEOne, kFenloSignOk},
      {"digest two", kZero.substr(0, 63) + "2", kR, kSForEOne, kFenloSignInvalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Verify(c.e, c.r, c.s), c.expected) << c.name;
  }
  // Failed verifications leave the parameters and the key in place.
  EXPECT_EQ(ctx_.state, kFenloSignParmsSet | kFenloSignKeySet);
}

TEST_F(R34_10_2001Test, KeysNotOnTheCurveDoNotVerify) {
  std::string y_off = kQy;
  y_off[63] = 'B';
  const std::pair<std::string, std::string> keys[] = {
      {kQx, y_off},      // off the curve
      {kZero, kZero},    // (0, 0): doubling meets Y = 0
      {kPx, kPy},        // on the curve but another key
  };
  for (const auto& key : keys) {
    SetKey(key.first, key.second);
    EXPECT_EQ(Verify(kE, kR, kS), kFenloSignInvalid) << key.first << " " << key.second;
    ASSERT_EQ(Fenlo_LR34_10_2001_clear_public_key(&ctx_), kFenloSignOk);
  }
  SetKey(kQx, kQy);
  EXPECT_EQ(Verify(kE, kR, kS), kFenloSignOk);
}

TEST_F(R34_10_2001Test, KeyLifecycle) {
  const LPOINT key = ExternalPoint(kQx, kQy);
  const Bytes digest = FromHex(kE);
  const Bytes signature = FromHex(kR + kS);
  EXPECT_EQ(Fenlo_LR34_10_2001_verify(&ctx_, digest.data(), signature.data()),
            kFenloSignNoPublicKey);
  ASSERT_EQ(Fenlo_LR34_10_2001_set_public_key(&ctx_, &key), kFenloSignOk);
  EXPECT_EQ(Fenlo_LR34_10_2001_set_public_key(&ctx_, &key), kFenloSignKeyAlreadySet);
  EXPECT_EQ(Fenlo_LR34_10_2001_verify(&ctx_, digest.data(), signature.data()), kFenloSignOk);
  ASSERT_EQ(Fenlo_LR34_10_2001_clear_public_key(&ctx_), kFenloSignOk);
  EXPECT_EQ(Words(ctx_.public_key.x), (std::array<uint32_t, 8>{}));
  EXPECT_EQ(Fenlo_LR34_10_2001_verify(&ctx_, digest.data(), signature.data()),
            kFenloSignNoPublicKey);
  ASSERT_EQ(Fenlo_LR34_10_2001_set_public_key(&ctx_, &key), kFenloSignOk);
  EXPECT_EQ(Fenlo_LR34_10_2001_verify(&ctx_, digest.data(), signature.data()), kFenloSignOk);

  // Missing arguments.
  EXPECT_EQ(Fenlo_LR34_10_2001_verify(nullptr, digest.data(), signature.data()),
            kFenloSignMissingArgument);
  EXPECT_EQ(Fenlo_LR34_10_2001_verify(&ctx_, nullptr, signature.data()),
            kFenloSignMissingArgument);
  EXPECT_EQ(Fenlo_LR34_10_2001_verify(&ctx_, digest.data(), nullptr), kFenloSignMissingArgument);
  EXPECT_EQ(Fenlo_LR34_10_2001_set_public_key(&ctx_, nullptr), kFenloSignMissingArgument);
  EXPECT_EQ(Fenlo_LR34_10_2001_set_public_key(nullptr, &key), kFenloSignMissingArgument);
  EXPECT_EQ(Fenlo_LR34_10_2001_clear_public_key(nullptr), kFenloSignMissingArgument);
  EXPECT_EQ(Fenlo_LR34_10_2001_clear(nullptr), kFenloSignMissingArgument);

  // Without parameters everything but clear and set_parms answers 2.
  ASSERT_EQ(Fenlo_LR34_10_2001_clear(&ctx_), kFenloSignOk);
  EXPECT_EQ(ctx_.magic, kFenloSignMagic);
  EXPECT_EQ(ctx_.state, 0);
  EXPECT_EQ(Fenlo_LR34_10_2001_set_public_key(&ctx_, &key), kFenloSignNoParms);
  EXPECT_EQ(Fenlo_LR34_10_2001_clear_public_key(&ctx_), kFenloSignNoParms);
  EXPECT_EQ(Fenlo_LR34_10_2001_verify(&ctx_, digest.data(), signature.data()), kFenloSignNoParms);
}

TEST_F(R34_10_2001Test, SetParmsRefusals) {
  const LR34_10_2001_CTX before = ctx_;
  EXPECT_EQ(Fenlo_LR34_10_2001_set_parms(&ctx_, &random_, nullptr, 32, nullptr, 32, nullptr,
                                         nullptr, nullptr),
            kFenloSignParmsAlreadySet);
  EXPECT_EQ(std::memcmp(&before, &ctx_, sizeof(ctx_)), 0);

  LR34_10_2001_CTX fresh;
  std::memset(&fresh, 0, sizeof(fresh));
  const Bytes p = FromHex(kP), q = FromHex(kQ), a = FromHex(kA), b = FromHex(kB);
  const LPOINT base = ExternalPoint(kPx, kPy);
  RANDOM_CTX unseeded = random_;
  Fenlo_ForceRandom_(&unseeded, nullptr);
  EXPECT_EQ(unseeded.seeded, 0);
  struct Case {
    const char* name;
    LR34_10_2001_CTX* ctx;
    RANDOM_CTX* random;
    int p_length;
    int q_length;
    int expected;
  };
  const Case cases[] = {
      {"no context", nullptr, &random_, 32, 32, kFenloSignMissingArgument},
      {"no random source", &fresh, nullptr, 32, 32, kFenloSignMissingArgument},
      {"q length 31", &fresh, &random_, 32, 31, kFenloSignBadLength},
      {"q length 64", &fresh, &random_, 32, 64, kFenloSignBadLength},
      {"unseeded random source", &fresh, &unseeded, 32, 32, kFenloSignMissingArgument},
      // A p longer or shorter than the 8-word slots would overrun them or not hold q.
      {"p length 64", &fresh, &random_, 64, 32, kFenloSignBadLength},
      {"p length 28", &fresh, &random_, 28, 32, kFenloSignBadLength},
      {"p length -4", &fresh, &random_, -4, 32, kFenloSignBadLength},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fenlo_LR34_10_2001_set_parms(c.ctx, c.random, p.data(), c.p_length, q.data(),
                                           c.q_length, a.data(), b.data(), &base),
              c.expected)
        << c.name;
    const LR34_10_2001_CTX zero{};
    EXPECT_EQ(std::memcmp(&fresh, &zero, sizeof(fresh)), 0) << c.name;
  }
  // With the built-in set the given p length plays no part.
  EXPECT_EQ(Fenlo_LR34_10_2001_set_parms(&fresh, &random_, nullptr, 64, q.data(), 32, a.data(),
                                         b.data(), &base),
            kFenloSignOk);
  EXPECT_EQ(fresh.p_length, 32);
}

TEST_F(R34_10_2001Test, RandomSourceSeed) {
  uint8_t seed[64];
  for (int i = 0; i < 64; ++i) seed[i] = static_cast<uint8_t>(0xA0 + i);
  RANDOM_CTX r;
  std::memset(&r, 0x5A, sizeof(r));
  Fenlo_ForceRandom_(&r, seed);
  EXPECT_EQ(std::memcmp(r.state, seed, 64), 0);
  EXPECT_EQ(r.counter[0], 0u);
  EXPECT_EQ(r.counter[1], 0u);
  EXPECT_EQ(r.seeded, 1);
  Fenlo_ForceRandom_(&r, nullptr);
  EXPECT_EQ(r.seeded, 0);
}

TEST_F(R34_10_2001Test, ScalarMultiplication) {
  const LPOINT& base = ctx_.base_point;
  auto scalar = [](const std::string& hex) { return ::Words(hex); };

  LPOINT result;
  Fenlo_LCuPower(&base, scalar(kZero.substr(0, 63) + "1").data(), &result, &ctx_);
  EXPECT_EQ(std::memcmp(&result, &base, sizeof(base)), 0);  // k = 1 gives P itself

  Fenlo_LCuPower(&base, scalar(kZero.substr(0, 63) + "2").data(), &result, &ctx_);
  ExpectAffine(result, k2Px, k2Py);
  LPOINT doubled = base;
  Fenlo_LCuDub(&ctx_, &doubled);
  ExpectAffine(doubled, k2Px, k2Py);
  LPOINT added = base;
  Fenlo_LCuAdd(&ctx_, &added, &base);  // P + P takes the doubling
  ExpectAffine(added, k2Px, k2Py);

  // d P is the example's public key; the result may be written over P.
  LPOINT in_place = base;
  Fenlo_LCuPower(&in_place, scalar(kD).data(), &in_place, &ctx_);
  ExpectAffine(in_place, kQx, kQy);

  // (q - 1) P is -P; adding P to it gives the point at infinity (Z = 0).
  std::array<uint32_t, 8> q_minus_1 = scalar(kQ);
  q_minus_1[7] -= 1;
  LPOINT minus_p;
  Fenlo_LCuPower(&base, q_minus_1.data(), &minus_p, &ctx_);
  std::array<uint32_t, 8> neg_y = scalar(kP);
  const std::array<uint32_t, 8> py = scalar(kPy);
  Fenlo_Lsub_LC(8, neg_y.data(), py.data());
  char neg_y_hex[65];
  for (int i = 0; i < 8; ++i) std::snprintf(neg_y_hex + 8 * i, 9, "%08X", neg_y[i]);
  ExpectAffine(minus_p, kPx, neg_y_hex);
  LPOINT sum = minus_p;
  Fenlo_LCuAdd(&ctx_, &sum, &base);
  EXPECT_EQ(Words(sum.z), (std::array<uint32_t, 8>{}));
  // q P is the point at infinity too.
  Fenlo_LCuPower(&base, scalar(kQ).data(), &result, &ctx_);
  EXPECT_EQ(Words(result.z), (std::array<uint32_t, 8>{}));
}

TEST_F(R34_10_2001Test, ProjToAffiOnAPlainPoint) {
  LPOINT point = ctx_.base_point;
  Fenlo_LCuDub(&ctx_, &point);
  Fenlo_LMontToInt(&ctx_, &point);
  EXPECT_EQ(point.state & kLPointMontgomery, 0u);
  Fenlo_LProjToAffi(&ctx_, &point);
  EXPECT_EQ(point.state, 0u);
  EXPECT_EQ(Words(point.x), ::Words(k2Px));
  EXPECT_EQ(Words(point.y), ::Words(k2Py));
}

TEST_F(R34_10_2001Test, ReductionModuloQ) {
  struct Case {
    std::string in, expected;
  };
  const Case cases[] = {
      {kQ, kZero},
      {kEPlusQ, kE},
      {kE, kE},
      {kOnes, "7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEAF0175E76D689EAB3A6303E6C5330A4C"},
      {kZero, kZero},
  };
  for (const Case& c : cases) {
    std::array<uint32_t, 8> pq = ::Words(c.in);
    Fenlo_LCuModuloPQ(pq.data(), &ctx_);
    EXPECT_EQ(pq, ::Words(c.expected)) << c.in;
    std::array<uint32_t, 8> qq = ::Words(c.in);
    Fenlo_LCuModuloQQ(qq.data(), &ctx_);
    EXPECT_EQ(qq, ::Words(c.expected)) << c.in;
  }
}

}  // namespace
