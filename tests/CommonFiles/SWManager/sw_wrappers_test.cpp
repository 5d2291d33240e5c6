// Decoding stream wrappers: the CRC checker, the unpacker and the decrypter, each
// alone at the top of a chain over bytes the test writes.
#include "CommonFiles/SWManager/Checker.h"
#include "CommonFiles/SWManager/Encrypt.h"
#include "tests/CommonFiles/SWManager/sw_test_fixture.h"

namespace sw_test {
namespace {

Bytes Params(uint32_t u32, uint16_t u16) {
  Bytes out;
  PutU32(out, u32);
  PutU16(out, u16);
  return out;
}

Bytes Sequence(size_t n, uint32_t seed) {
  Bytes out;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    out.push_back(static_cast<uint8_t>(seed >> 16));
  }
  return out;
}

using CrcCheckerTest = SWLibraryTest;

// Blocks {4 bytes} and {2 bytes}: the short block ends the first read, the second
// read meets the end of the stream, the third delivers nothing as well.
TEST_F(CrcCheckerTest, ShortBlockEndsTheCallAndTheStreamEndsAtABlockBoundary) {
  Bytes stream = Cat(Params(4, 0), CrcBlocks(ToBytes("abcdef"), 4));
  SingleWrapper checker(SWM_Register_CRCInChecker, stream);
  ASSERT_EQ(checker.Accept(), 1);
  Bytes out;
  EXPECT_EQ(checker.Read(10, &out), 1);
  EXPECT_EQ(out, ToBytes("abcdef"));
  EXPECT_EQ(checker.data()->end, 0u);
  EXPECT_EQ(checker.Read(10, &out), 1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(checker.data()->end, 1u);
  EXPECT_EQ(checker.Read(10, &out), 1);
  EXPECT_TRUE(out.empty());
}

TEST_F(CrcCheckerTest, ReadsAcrossFullBlocksInAnyPieceSize) {
  Bytes content = Sequence(1000, 7);
  Bytes stream = Cat(Params(64, 0), CrcBlocks(content, 64));
  for (uint32_t piece : {1u, 3u, 64u, 100u, 5000u}) {
    SingleWrapper checker(SWM_Register_CRCInChecker, stream);
    ASSERT_EQ(checker.Accept(), 1);
    Bytes all;
    Bytes out;
    while (checker.Read(piece, &out) == 1 && !out.empty()) all = Cat(all, out);
    EXPECT_EQ(all, content) << piece;
  }
}

// Any one changed byte (check word, length or data) fails some read.
TEST_F(CrcCheckerTest, EveryChangedByteFailsTheRead) {
  Bytes blocks = CrcBlocks(ToBytes("check words guard"), 8);
  for (size_t i = 0; i < blocks.size(); ++i) {
    Bytes bad = blocks;
    bad[i] ^= 0x01;
    SingleWrapper checker(SWM_Register_CRCInChecker, Cat(Params(8, 0), bad));
    ASSERT_EQ(checker.Accept(), 1);
    Bytes out;
    int result = 1;
    for (int reads = 0; reads < 10 && result == 1; ++reads) result = checker.Read(100, &out);
    EXPECT_EQ(result, 0) << "byte " << i;
    EXPECT_EQ(checker.data()->end, 1u);
    EXPECT_EQ(checker.Read(100, &out), 1);
    EXPECT_TRUE(out.empty());
  }
}

// Cut at a block boundary: a clean end. Cut anywhere else, after the check word
// included: the read fails.
TEST_F(CrcCheckerTest, StreamCutInsideABlockFails) {
  Bytes blocks = CrcBlocks(ToBytes("0123456789"), 4);  // blocks of 10, 10 and 8 bytes
  for (size_t cut = 0; cut <= blocks.size(); ++cut) {
    bool boundary = cut == 0 || cut == 10 || cut == 20 || cut == 28;
    SingleWrapper checker(SWM_Register_CRCInChecker,
                          Cat(Params(4, 0), Bytes(blocks.begin(), blocks.begin() + cut)));
    ASSERT_EQ(checker.Accept(), 1);
    Bytes out;
    int result = 1;
    for (int reads = 0; reads < 10 && result == 1; ++reads) result = checker.Read(4, &out);
    EXPECT_EQ(result, boundary ? 1 : 0) << "cut " << cut;
  }
}

// An empty block ends the stream when its check word is the untouched register.
TEST_F(CrcCheckerTest, EmptyBlockEndsTheStream) {
  for (uint32_t word : {0xFFFFFFFFu, 0u}) {
    Bytes empty;
    PutU32(empty, word);
    PutU16(empty, 0);
    SingleWrapper checker(SWM_Register_CRCInChecker,
                          Cat(Cat(Params(4, 0), CrcBlocks(ToBytes("abcd"), 4)),
                              Cat(empty, CrcBlocks(ToBytes("more"), 4))));
    ASSERT_EQ(checker.Accept(), 1);
    Bytes out;
    ASSERT_EQ(checker.Read(4, &out), 1);
    EXPECT_EQ(out, ToBytes("abcd"));
    EXPECT_EQ(checker.Read(4, &out), word == 0xFFFFFFFFu ? 1 : 0) << word;
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(checker.data()->end, 1u);
  }
}

TEST_F(CrcCheckerTest, BlockLongerThanTheBlockSizeFails) {
  SingleWrapper checker(SWM_Register_CRCInChecker,
                        Cat(Params(4, 0), CrcBlocks(ToBytes("five!"), 5)));
  ASSERT_EQ(checker.Accept(), 1);
  Bytes out;
  EXPECT_EQ(checker.Read(10, &out), 0);
}

TEST_F(CrcCheckerTest, ParameterHeader) {
  {
    // Wrong layer header length: refused.
    SingleWrapper checker(SWM_Register_CRCInChecker, Params(4, 0));
    EXPECT_EQ(checker.Accept(5), 0);
    EXPECT_EQ(checker.Accept(7), 0);
  }
  {
    // Parameters that cannot be read leave the default block size of 1024.
    SingleWrapper checker(SWM_Register_CRCInChecker, Bytes{1, 2, 3});
    EXPECT_EQ(checker.Accept(), 1);
    EXPECT_EQ(checker.data()->capacity, kSWCheckerDefaultBlockSize);
  }
  {
    // A block size beyond the 16-bit block length needs no more than 65535 bytes.
    SingleWrapper checker(SWM_Register_CRCInChecker, Params(0xFFFFFFF0u, 0));
    EXPECT_EQ(checker.Accept(), 1);
    EXPECT_EQ(checker.data()->capacity, 0xFFFFu);
  }
}

using UnpackerTest = SWLibraryTest;

Bytes ReadUnpacked(const Bytes& packed, uint32_t piece, int* lastResult = nullptr,
                   uint32_t history = 8192) {
  SingleWrapper unpacker(SWM_Register_Unpacker, Cat(Params(history, 0), packed));
  EXPECT_EQ(unpacker.Accept(), 1);
  Bytes all;
  Bytes out;
  int result = 1;
  for (int reads = 0; reads < 100000; ++reads) {
    result = unpacker.Read(piece, &out);
    if (result != 1 || out.empty()) break;
    all = Cat(all, out);
  }
  if (lastResult) *lastResult = result;
  return all;
}

// Written by hand: the control word 0xFFFF gives sixteen literals; taking its
// sixteenth bit reads the next control word (0x0002: bits 0, 1, the long-match form)
// before the sixteenth literal's byte; then the end item's bytes 00 00 00.
TEST_F(UnpackerTest, ControlWordOfOnesStartsWithSixteenLiterals) {
  Bytes literals = ToBytes("sixteen literals");
  Bytes packed{0xFF, 0xFF};
  packed.insert(packed.end(), literals.begin(), literals.begin() + 15);
  packed = Cat(packed, Bytes{0x02, 0x00, literals[15], 0x00, 0x00, 0x00});
  int result = 0;
  EXPECT_EQ(ReadUnpacked(packed, 100, &result), literals);
  EXPECT_EQ(result, 1);
  PackWriter w;
  for (uint8_t b : literals) w.Literal(b);
  EXPECT_EQ(w.Finish(), packed);
}

TEST_F(UnpackerTest, ItemsOfEveryKind) {
  struct Case {
    const char* name;
    void (*write)(PackWriter&);
    std::string expected;
  };
  const Case cases[] = {
      {"short match at distance 1 repeats the last byte",
       [](PackWriter& w) {
         w.Literal('x');
         w.ShortMatch(1, 5);
       },
       "xxxxxx"},
      {"short match at distance 256",
       [](PackWriter& w) {
         for (int i = 0; i < 256; ++i) w.Literal(static_cast<uint8_t>('a' + i % 26));
         w.ShortMatch(256, 2);
       },
       [] {
         std::string s;
         for (int i = 0; i < 256; ++i) s += static_cast<char>('a' + i % 26);
         return s + "ab";
       }()},
      {"long match with its length in the high byte",
       [](PackWriter& w) {
         for (char c : std::string("abc")) w.Literal(c);
         w.LongMatch(3, 9);
       },
       "abcabcabcabc"},
      {"long match with a length byte",
       [](PackWriter& w) {
         w.Literal('z');
         w.LongMatch(1, 256);
       },
       std::string(257, 'z')},
      {"filler outputs nothing",
       [](PackWriter& w) {
         w.Literal('a');
         w.LongCode(1);
         w.Literal('b');
       },
       "ab"},
  };
  for (const Case& c : cases) {
    PackWriter w;
    c.write(w);
    Bytes packed = w.Finish();
    for (uint32_t piece : {1u, 7u, 4096u}) {
      int result = 0;
      EXPECT_EQ(ReadUnpacked(packed, piece, &result), ToBytes(c.expected)) << c.name << " " << piece;
      EXPECT_EQ(result, 1) << c.name;
    }
  }
}

// After the end item the bytes decoded past the request are still handed out, then
// nothing; bytes after the end item are never read.
TEST_F(UnpackerTest, EndItemLeavesPendingBytesThenNothing) {
  PackWriter w;
  w.Literal('q');
  w.LongMatch(1, 200);
  Bytes packed = Cat(w.Finish(), ToBytes("trailing bytes"));
  SingleWrapper unpacker(SWM_Register_Unpacker, Cat(Params(8192, 0), packed));
  ASSERT_EQ(unpacker.Accept(), 1);
  Bytes out;
  ASSERT_EQ(unpacker.Read(50, &out), 1);
  EXPECT_EQ(out, Bytes(50, 'q'));
  ASSERT_EQ(unpacker.Read(50, &out), 1);
  EXPECT_EQ(out, Bytes(50, 'q'));
  // The second read was served from the bytes already decoded.
  EXPECT_EQ(unpacker.data()->end, 0u);
  ASSERT_EQ(unpacker.Read(500, &out), 1);
  EXPECT_EQ(out, Bytes(101, 'q'));
  EXPECT_EQ(unpacker.data()->end, 1u);
  ASSERT_EQ(unpacker.Read(500, &out), 1);
  EXPECT_TRUE(out.empty());
}

TEST_F(UnpackerTest, RoundTripKeepsHistoryAcrossReads) {
  Bytes text;
  for (int i = 0; i < 40000; ++i) text.push_back(static_cast<uint8_t>("abcdefgh"[(i * i / 97) % 8]));
  Bytes random = Sequence(9000, 3);
  // Repeats 8192 bytes back: the farthest a match reaches.
  Bytes far = Cat(Cat(Sequence(8192, 5), Sequence(300, 5)), Sequence(50, 9));
  for (const Bytes* data : {&text, &random, &far}) {
    Bytes packed = Pack(*data);
    for (uint32_t piece : {1u, 255u, 256u, 4096u, 100000u}) {
      EXPECT_EQ(ReadUnpacked(packed, piece), *data) << data->size() << " " << piece;
    }
  }
}

// A match may reach back only over bytes the stream has produced and the history the
// instance keeps: further back it would read bytes that were never written.
TEST_F(UnpackerTest, MatchBeyondTheDecodedBytesFails) {
  struct Case {
    uint32_t history;
    uint32_t piece;
    void (*write)(PackWriter&);
  };
  const Case cases[] = {
      {8192, 64, [](PackWriter& w) { w.ShortMatch(1, 2); }},
      {8192, 64, [](PackWriter& w) {
         w.Literal('a');
         w.LongMatch(2, 3);
       }},
      {16, 8, [](PackWriter& w) {
         for (int i = 0; i < 64; ++i) w.Literal(static_cast<uint8_t>(i));
         w.LongMatch(40, 3);
       }},
  };
  for (const Case& c : cases) {
    PackWriter w;
    c.write(w);
    int result = 1;
    ReadUnpacked(w.Finish(), c.piece, &result, c.history);
    EXPECT_EQ(result, 0) << c.history;
  }
  // Within the announced history the same match works.
  PackWriter w;
  for (int i = 0; i < 64; ++i) w.Literal(static_cast<uint8_t>(i));
  w.LongMatch(16, 3);
  int result = 0;
  Bytes out = ReadUnpacked(w.Finish(), 8, &result, 16);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out.size(), 67u);
}

TEST_F(UnpackerTest, StreamWithoutEndItemEndsWithItsInput) {
  Bytes data = ToBytes("no end item here, just the end of the input");
  PackWriter w;
  for (uint8_t b : data) w.Literal(b);
  Bytes packed = w.Unfinished();
  int result = 0;
  Bytes out = ReadUnpacked(packed, 16, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out, data);
}

TEST_F(UnpackerTest, ParameterHeaderAndFailingInput) {
  {
    SingleWrapper unpacker(SWM_Register_Unpacker, Params(8192, 0));
    EXPECT_EQ(unpacker.Accept(4), 0);
  }
  {
    SingleWrapper unpacker(SWM_Register_Unpacker, Bytes{0, 0x20, 0});
    EXPECT_EQ(unpacker.Accept(), 0);
  }
  {
    SingleWrapper unpacker(SWM_Register_Unpacker, Cat(Params(8192, 0), Pack(ToBytes("abc"))));
    ASSERT_EQ(unpacker.Accept(), 1);
    unpacker.source().fail = true;
    Bytes out;
    EXPECT_EQ(unpacker.Read(3, &out), 0);
    EXPECT_TRUE(out.empty());
  }
}

using DecrypterTest = SWLibraryTest;

// Zero bytes show the key stream: each word is the register, which then shifts right
// with the XOR of its two lowest bits coming in at the top.
TEST_F(DecrypterTest, KeyRegisterSteps) {
  Bytes zeros(6, 0);
  void* key = nullptr;
  ASSERT_EQ(EDBinary(&key, zeros.data(), 6), 1);
  uint32_t reg = kSWScrambleStartKey;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(zeros[2 * i], reg & 0xFF);
    EXPECT_EQ(zeros[2 * i + 1], reg >> 8);
    reg = (reg >> 1) | (((reg ^ (reg >> 1)) & 1) << 15);
  }
  SWFree(key);
}

TEST_F(DecrypterTest, DescramblingRestoresAndDependsOnTheCut) {
  Bytes data = ToBytes("scrambled");
  Bytes once = Scramble(data);
  EXPECT_NE(once, data);
  EXPECT_EQ(Scramble(once), data);

  Bytes eight = ToBytes("12345678");
  Bytes split = eight;
  void* key = nullptr;
  EDBinary(&key, split.data(), 3);
  EDBinary(&key, split.data() + 3, 5);
  SWFree(key);
  EXPECT_NE(split, Scramble(eight));
  // The word split 3 + 5 takes one register value in two halves and the register is
  // not stepped for it, so the next word reuses that value.
  Bytes whole = Scramble(eight);
  EXPECT_EQ(Bytes(split.begin(), split.begin() + 4), Bytes(whole.begin(), whole.begin() + 4));
  EXPECT_EQ(split[4] ^ eight[4], split[2] ^ eight[2]);
  EXPECT_EQ(split[5] ^ eight[5], split[3] ^ eight[3]);
}

TEST_F(DecrypterTest, ReadDescramblesWhatTheLowerReadDelivers) {
  Bytes data = Sequence(40000, 11);
  Bytes stream = Cat(Bytes{0x34, 0x12}, Scramble(data));
  for (uint32_t piece : {2u, 100u, 16384u, 20000u}) {
    SingleWrapper decrypter(SWM_Register_Decrypter, stream);
    ASSERT_EQ(decrypter.Accept(), 1);
    EXPECT_EQ(static_cast<SWEncrypterState*>(decrypter.data()->state)->flags, 0x1234);
    Bytes all;
    Bytes out;
    while (decrypter.Read(piece, &out) == 1 && !out.empty()) all = Cat(all, out);
    EXPECT_EQ(all, data) << piece;
  }
}

TEST_F(DecrypterTest, ParameterHeaderAndFailingInput) {
  {
    SingleWrapper decrypter(SWM_Register_Decrypter, Bytes{0, 0});
    EXPECT_EQ(decrypter.Accept(5), 0);
  }
  {
    SingleWrapper decrypter(SWM_Register_Decrypter, Bytes{0});
    EXPECT_EQ(decrypter.Accept(), 0);
  }
  {
    SingleWrapper decrypter(SWM_Register_Decrypter, Bytes{0, 0, 1, 2});
    ASSERT_EQ(decrypter.Accept(), 1);
    decrypter.source().fail = true;
    Bytes out;
    EXPECT_EQ(decrypter.Read(2, &out), 0);
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
}  // namespace sw_test
