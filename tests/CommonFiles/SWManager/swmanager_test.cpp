// Stream-wrapper manager: library set-up, registration, chain building and the
// raw-data reader over layered streams that the tests write.
#include "tests/CommonFiles/SWManager/sw_test_fixture.h"

namespace sw_test {
namespace {

void* OtherAlloc(uint32_t size) { return std::malloc(size); }
void OtherFree(void* block) { std::free(block); }

std::vector<std::string> gLockCalls;
void Lock(void* context) { gLockCalls.push_back("lock " + std::string(static_cast<const char*>(context))); }
void Unlock(void* context) { gLockCalls.push_back("unlock " + std::string(static_cast<const char*>(context))); }

TEST(SWLibrarySetUp, AllocatorPairIsInstalledOnceAndRemovedOnce) {
  EXPECT_EQ(SWM_Init_Library(nullptr, TestFree), 0);
  EXPECT_EQ(SWM_Init_Library(TestAlloc, nullptr), 0);
  EXPECT_EQ(SWM_Deinit_Library(), 0);
  EXPECT_EQ(SWM_Init_Library(TestAlloc, TestFree), 1);
  EXPECT_EQ(SWM_Init_Library(TestAlloc, TestFree), 1);
  EXPECT_EQ(SWM_Init_Library(OtherAlloc, TestFree), 0);
  EXPECT_EQ(SWM_Init_Library(TestAlloc, OtherFree), 0);
  EXPECT_EQ(SWM_Deinit_Library(), 1);
  EXPECT_EQ(SWM_Deinit_Library(), 0);
}

TEST(SWLibrarySetUp, LockPairWrapsInstallAndRemoval) {
  static char context[] = "ctx";
  gLockCalls.clear();
  EXPECT_EQ(SWM_Init_LibraryEx(TestAlloc, TestFree, Lock, Unlock, context), 1);
  EXPECT_EQ(SWM_Init_LibraryEx(OtherAlloc, OtherFree, Lock, Unlock, context), 0);
  EXPECT_EQ(SWM_Deinit_Library(), 1);
  // The lock pair is forgotten with the allocator pair.
  EXPECT_EQ(SWM_Deinit_Library(), 0);
  std::vector<std::string> expected{"lock ctx",   "unlock ctx", "lock ctx",
                                    "unlock ctx", "lock ctx",   "unlock ctx"};
  EXPECT_EQ(gLockCalls, expected);
  // Without both lock functions it is the plain installation.
  EXPECT_EQ(SWM_Init_LibraryEx(TestAlloc, TestFree, Lock, nullptr, context), 1);
  EXPECT_EQ(gLockCalls.size(), expected.size());
  EXPECT_EQ(SWM_Deinit_Library(), 1);
}

using SWManagerTest = SWLibraryTest;

TEST_F(SWManagerTest, RegistrationPutsEachKindInFrontOfTheTable) {
  SWManager* manager = SWM_Create_Manager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->entryCount, 0u);
  EXPECT_EQ(SWMIsSWRegistered(manager, SW_CRCCHECKER_ID), 0);
  ASSERT_EQ(SWM_Register_CRCInChecker(manager), 1);
  ASSERT_EQ(SWM_Register_Unpacker(manager), 1);
  ASSERT_EQ(SWM_Register_Decrypter(manager), 1);
  ASSERT_EQ(manager->entryCount, 4u);
  EXPECT_EQ(manager->table[0].id, SW_ENCRYPTER_ID);
  EXPECT_EQ(manager->table[1].id, SW_PACKER_ID);
  EXPECT_EQ(manager->table[2].id, SW_CRCCHECKER_ID);
  EXPECT_EQ(manager->table[3].id, 0xFFFFFFFFu);
  EXPECT_EQ(manager->table[3].instance, nullptr);
  EXPECT_EQ(SWMIsSWRegistered(manager, SW_PACKER_ID), 1);

  SWManager* copy = SWMCreateInstance(manager);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->entryCount, 4u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(copy->table[i].id, manager->table[i].id);
    EXPECT_NE(copy->table[i].instance, manager->table[i].instance);
    EXPECT_EQ(copy->table[i].instance->data->ownRead, manager->table[i].instance->data->ownRead);
  }
  SWM_Shut_Down_Library(copy);
  SWM_Shut_Down_Library(manager);
}

TEST_F(SWManagerTest, EmptyManagerReadsWithTheRawDataReaderAlone) {
  SWManager* manager = SWM_Create_Manager();
  EXPECT_EQ(SWMCreateInstance(manager), nullptr);
  EXPECT_EQ(SWMIsSWRegistered(manager, SW_RAWDATA_ID), 0);
  ReadResult read = ReadChain(manager, Cat(LayerHeader(0), ToBytes("plain")), 64);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.bytes, ToBytes("plain"));
  EXPECT_EQ(SWMIsSWRegistered(manager, SW_RAWDATA_ID), 1);
  SWM_Shut_Down_Library(manager);
}

TEST_F(SWManagerTest, NullManagerMeansTheGlobalOne) {
  EXPECT_EQ(gpSWManager, nullptr);
  ASSERT_EQ(SWM_Register_CRCInChecker(nullptr), 1);
  ASSERT_NE(gpSWManager, nullptr);
  Bytes stream = Cat(CheckerHeader(16), CrcBlocks(Cat(LayerHeader(0), ToBytes("global")), 16));
  ReadResult read = ReadChain(nullptr, stream, 64);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.bytes, ToBytes("global"));
  SWM_Shut_Down_Library(nullptr);
  EXPECT_EQ(gpSWManager, nullptr);
}

TEST_F(SWManagerTest, PayloadHeaderHandsOutTheRestUnchanged) {
  SWManager* manager = FullManager();
  const Bytes payload = ToBytes("ZMsw\x02\x00 is payload here, not a header");
  for (uint16_t id : {SW_RAWDATA_ID, SW_NOWRAPPER_ID}) {
    for (uint32_t piece : {1u, 5u, 4096u}) {
      ReadResult read = ReadChain(manager, Cat(LayerHeader(id), payload), piece);
      EXPECT_TRUE(read.ok) << id << " " << piece;
      EXPECT_EQ(read.bytes, payload) << id << " " << piece;
    }
  }
  SWM_Shut_Down_Library(manager);
}

TEST_F(SWManagerTest, BrokenLayerHeaderFailsTheFirstRead) {
  SWManager* manager = FullManager();
  const Bytes good = Cat(LayerHeader(0), ToBytes("data"));
  // Every byte of "ZMsw" changed in turn, a header cut short, an unregistered id.
  std::vector<Bytes> streams;
  for (size_t i = 0; i < 4; ++i) {
    Bytes bad = good;
    bad[i] ^= 0x20;
    streams.push_back(bad);
  }
  streams.push_back(Bytes(good.begin(), good.begin() + 5));
  streams.push_back(Bytes{});
  streams.push_back(Cat(LayerHeader(5), ToBytes("data")));
  for (const Bytes& stream : streams) {
    ReadResult read = ReadChain(manager, stream, 16);
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.bytes.empty());
  }
  SWM_Shut_Down_Library(manager);
}

TEST_F(SWManagerTest, ProbeConsumesNothing) {
  SWManager* manager = FullManager();
  SWReadProc caller = ByteSourceRead;
  SWReadProc entry = nullptr;
  SWManager* chain = SWM_Prepare_To_Read(manager, &caller, &entry);
  ASSERT_NE(chain, nullptr);
  Bytes stream = Cat(LayerHeader(0), ToBytes("abc"));
  ByteSource source;
  source.base.manager = chain;
  source.data = stream.data();
  source.size = stream.size();
  uint32_t got = 7;
  EXPECT_EQ(entry(nullptr, 10, &got, &source), 1);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(source.at, 0u);
  uint8_t buf[8];
  EXPECT_EQ(entry(buf, sizeof buf, &got, &source), 1);
  EXPECT_EQ(Bytes(buf, buf + got), ToBytes("abc"));
  SWM_Shut_Down_Library(chain);
  SWM_Shut_Down_Library(manager);
  EXPECT_EQ(SWM_Prepare_To_Read(nullptr, nullptr, &entry), nullptr);
  EXPECT_EQ(SWM_Prepare_To_Read(nullptr, &caller, nullptr), nullptr);
}

TEST_F(SWManagerTest, FailingCallerReadFailsTheEntry) {
  SWManager* manager = FullManager();
  SWReadProc caller = ByteSourceRead;
  SWReadProc entry = nullptr;
  SWManager* chain = SWM_Prepare_To_Read(manager, &caller, &entry);
  Bytes stream = Cat(LayerHeader(0), ToBytes("abc"));
  ByteSource source;
  source.base.manager = chain;
  source.data = stream.data();
  source.size = stream.size();
  source.fail = true;
  uint8_t buf[8];
  uint32_t got = 0;
  EXPECT_EQ(entry(buf, sizeof buf, &got, &source), 0);
  SWM_Shut_Down_Library(chain);
  SWM_Shut_Down_Library(manager);
}

// Headers naming 2, 1, 4 and 0: the CRC checker sits next to the caller's function,
// then the unpacker, the decrypter and the raw-data reader on top.
TEST_F(SWManagerTest, LayersStackInTheOrderTheStreamNamesThem) {
  SWManager* manager = FullManager();
  Bytes payload;
  for (int i = 0; i < 3000; ++i) payload.push_back(static_cast<uint8_t>("layered"[i % 7] + i / 700));
  Bytes scrambled = Scramble(Cat(LayerHeader(0), payload));
  Bytes packed = Pack(Cat(EncrypterHeader(), scrambled));
  Bytes stream = Cat(CheckerHeader(256), CrcBlocks(Cat(PackerHeader(8192), packed), 256));
  SWManager* chain = nullptr;
  ReadResult read = ReadChain(manager, stream, 512, &chain);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.bytes, payload);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(LevelOf(chain, SW_RAWDATA_ID), 1u);
  EXPECT_EQ(LevelOf(chain, SW_ENCRYPTER_ID), 2u);
  EXPECT_EQ(LevelOf(chain, SW_PACKER_ID), 3u);
  EXPECT_EQ(LevelOf(chain, SW_CRCCHECKER_ID), 4u);
  EXPECT_EQ(chain->level, 0u);
  SWM_Shut_Down_Library(chain);
  // The manager's own instances never joined a chain.
  EXPECT_EQ(LevelOf(manager, SW_CRCCHECKER_ID), 0u);
  SWM_Shut_Down_Library(manager);
}

TEST_F(SWManagerTest, SameWrapperNamedTwiceGetsTwoInstances) {
  SWManager* manager = FullManager();
  Bytes inner = Cat(CheckerHeader(8), CrcBlocks(Cat(LayerHeader(0), ToBytes("twice checked")), 8));
  Bytes stream = Cat(CheckerHeader(32), CrcBlocks(inner, 32));
  SWManager* chain = nullptr;
  ReadResult read = ReadChain(manager, stream, 64, &chain);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.bytes, ToBytes("twice checked"));
  // The second checker was made for the second naming and registered in front; it
  // sits above the first one.
  EXPECT_EQ(LevelOf(chain, SW_CRCCHECKER_ID, 0), 2u);
  EXPECT_EQ(LevelOf(chain, SW_CRCCHECKER_ID, 1), 3u);
  SWM_Shut_Down_Library(chain);
  SWM_Shut_Down_Library(manager);
}

// Every naming nests another read; a stream that names wrappers over and over is cut
// off at SW_MAX_CHAIN_WRAPPERS instead of nesting without bound.
TEST_F(SWManagerTest, ChainDepthIsBounded) {
  SWManager* manager = FullManager();
  for (uint32_t depth : {SW_MAX_CHAIN_WRAPPERS, SW_MAX_CHAIN_WRAPPERS + 1}) {
    Bytes stream = Cat(LayerHeader(0), ToBytes("deep"));
    for (uint32_t i = 0; i < depth; ++i) stream = Cat(EncrypterHeader(), Scramble(stream));
    ReadResult read = ReadChain(manager, stream, 16);
    EXPECT_EQ(read.ok, depth <= SW_MAX_CHAIN_WRAPPERS) << depth;
    EXPECT_EQ(read.bytes, read.ok ? ToBytes("deep") : Bytes{}) << depth;
  }
  SWM_Shut_Down_Library(manager);
}

// Each allocation in turn fails: every step answers 0 or null, what was made is
// released (the sanitizer build reports leaks), and no read succeeds half-way.
TEST_F(SWManagerTest, AllocationFailuresReleaseWhatWasMade) {
  Bytes payload = ToBytes("allocation failure somewhere along the way");
  Bytes stream = Cat(CheckerHeader(16),
                     CrcBlocks(Cat(PackerHeader(64), Pack(Cat(LayerHeader(0), payload))), 16));
  bool succeeded = false;
  for (long allowed = 0; !succeeded && allowed < 200; ++allowed) {
    gAllocationsLeft = allowed;
    SWManager* manager = FullManager();
    if (manager) {
      ReadResult read = ReadChain(manager, stream, 32);
      succeeded = read.ok;
      if (read.ok) {
        EXPECT_EQ(read.bytes, payload);
      }
      SWM_Shut_Down_Library(manager);
    }
    gAllocationsLeft = -1;
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace
}  // namespace sw_test
