#include "updater/storage/src/data_storage_indexed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "indexed_storage_fakes.h"
#include "upds_test_helpers.h"
#include "wyr_tools/storage_result_codes.h"

namespace storage::test {
namespace {

using oxa::string16_t;

updater::HashInfo Digests(std::uint8_t seed) {
  updater::HashInfo h;
  for (int i = 0; i < 32; ++i) h.pavrel[i] = static_cast<std::uint8_t>(seed + i);
  for (int i = 0; i < 16; ++i) h.md5[i] = static_cast<std::uint8_t>(seed * 3 + i);
  return h;
}

bool IsZero(const updater::HashInfo& h) {
  const updater::HashInfo zero;
  return std::memcmp(&h, &zero, sizeof h) == 0;
}

std::string AsString(const ByteVector& v) { return std::string(v.begin(), v.end()); }

class IndexedStorage : public testing::Test {
 protected:
  ~IndexedStorage() override { Close(); }

  void Close() {
    if (storage) storage->Release();
    storage = nullptr;
  }

  // Creates the storage over owned; the result of the creation.
  oxa::result_t Make(std::uint16_t mode) {
    Close();
    return CreateIndexedDataStorage(&env.locator, &owned, mode, &storage);
  }

  template <class I>
  I* View() {
    void* p = nullptr;
    EXPECT_EQ(0, storage->QueryInterface(oxa::iid_of<I>, &p));
    static_cast<I*>(p)->Release();
    return static_cast<I*>(p);
  }
  updater::IDataStorageUpdateable* Updateable() { return View<updater::IDataStorageUpdateable>(); }
  detail::IDataStorageIndexed* Indexed() { return View<detail::IDataStorageIndexed>(); }

  const IndexDirectoryInfo& Root() {
    const IndexDirectoryInfo* root = nullptr;
    EXPECT_EQ(0, Indexed()->GetRootDirectory(&root));
    return *root;
  }
  std::uint32_t Fingerprint() {
    std::uint32_t f = 0xdeadbeef;
    EXPECT_EQ(0, Indexed()->GetFingerprint(&f));
    return f;
  }

  oxa::result_t Put(const char16_t* name, const ByteVector& bytes, std::uint8_t seed = 1) {
    oxa_test::MemoryIO source;
    source.data = AsString(bytes);
    return Updateable()->PutFile(string16_t(name), Digests(seed), &source);
  }

  // "/index.bin" holding the serializer's stream of root, with or without the footer.
  void WriteIndexFile(const IndexDirectoryInfo& root, bool footer) {
    oxa_test::Bytes bytes = env.Write(&root, oxa::GetSerDescriptor<IndexDirectoryInfo>());
    ASSERT_FALSE(bytes.empty());
    std::string file(bytes.begin(), bytes.end());
    if (footer) {
      const std::uint32_t crc = IndexFingerprint(bytes.data(), bytes.size());
      file.append("str0");
      for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(crc >> (8 * i)));
    }
    owned.File(u"/index.bin").data = file;
  }

  bool Traced(const std::string& text) {
    for (const std::string& line : env.tracer.Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  IndexEnvironment env;
  MemoryStorage owned;
  storage::IDataStorage* storage = nullptr;
};

TEST(IndexFingerprintTest, KnownValues) {
  const struct {
    std::string bytes;
    std::uint32_t crc;
  } cases[] = {{"", 0}, {"abc", 0xCA6598D0u}, {std::string(1, '\0'), 0}};
  for (const auto& c : cases)
    EXPECT_EQ(c.crc, IndexFingerprint(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()))
        << c.bytes;
}

// The descriptors fix the layout of every stored "/index.bin": names, ids, field order,
// type codes and kinds must not drift.
TEST(IndexDescriptorsTest, MatchTheStoredIndexFormat) {
  struct Field {
    const char* name;
    std::uint32_t type;
    std::uint32_t flags;
  };
  const struct {
    const oxa::SerObjDescriptor* descriptor;
    const char* name;
    std::uint32_t id;
    std::vector<Field> fields;
  } cases[] = {
      {oxa::GetSerDescriptor<updater::HashInfo>(), "updater.HashInfo", 0x0e3eece5u,
       {{"md5", 15, 0x4000}, {"pavrel", 15, 0x4000}}},
      {oxa::GetSerDescriptor<IndexFileInfo>(), "storage.IndexFileInfo", 0xc2ee9a59u,
       {{"deleted", 38, 0}, {"name", 64, 0}, {"size", 19, 0}, {"hash", 0x0e3eece5u, 0x20010000}, {"format", 15, 0}}},
      {oxa::GetSerDescriptor<IndexDirectoryInfo>(), "storage.IndexDirectoryInfo", 0x89f9fb04u,
       {{"deleted", 38, 0}, {"name", 64, 0}, {"directories", 0x89f9fb04u, 0x12000}, {"files", 0xc2ee9a59u, 0x12000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.name, c.descriptor->name);
    EXPECT_EQ(c.id, c.descriptor->serId);
    std::size_t i = 0;
    for (const oxa::SerFieldDescriptor* f = c.descriptor->fields; !f->IsEnd(); ++f, ++i) {
      ASSERT_LT(i, c.fields.size());
      EXPECT_STREQ(c.fields[i].name, f->name);
      EXPECT_EQ(c.fields[i].type, f->type) << f->name;
      EXPECT_EQ(c.fields[i].flags, f->flags) << f->name;
    }
    EXPECT_EQ(c.fields.size(), i);
  }
}

TEST_F(IndexedStorage, WrittenIndexReadsBackWithEveryEntry) {
  ASSERT_EQ(0, Make(IndexedDataStorageImpl::kModeWrite));
  const ByteVector plain = RandomBytes(70000);  // more than one copy buffer
  const ByteVector upds = Deflated(Repeated(1000));
  ASSERT_EQ(0, Put(u"plain.dat", plain, 1));
  ASSERT_EQ(0, Put(u"packed.upd", upds, 2));
  ASSERT_EQ(0, Put(u"plain.dat", Bytes("again"), 3));
  ASSERT_EQ(0, Updateable()->RemoveFile(u"plain.dat"));
  ASSERT_EQ(0, Updateable()->RemoveFile(u"gone.txt"));
  EXPECT_EQ(0u, Fingerprint());
  ASSERT_EQ(0, Updateable()->Commit());
  EXPECT_EQ(1, owned.commits);

  // The stored files are the sources' bytes as given.
  EXPECT_EQ(AsString(upds), owned.File(u"/packed.upd").data);
  EXPECT_EQ("again", owned.File(u"/plain.dat").data);

  // Footer: "str0" and the CRC of everything before it.
  const std::string index = owned.File(u"/index.bin").data;
  ASSERT_GT(index.size(), 8u);
  EXPECT_EQ("str0", index.substr(index.size() - 8, 4));
  std::uint32_t stored = 0;
  std::memcpy(&stored, index.data() + index.size() - 4, 4);
  EXPECT_EQ(IndexFingerprint(reinterpret_cast<const std::uint8_t*>(index.data()), index.size() - 8), stored);

  ASSERT_EQ(0, Make(IndexedDataStorageImpl::kModeRead));
  EXPECT_EQ(stored, Fingerprint());
  const IndexDirectoryInfo& root = Root();
  ASSERT_EQ(4u, root.files.size());
  const struct {
    std::u16string name;
    std::uint64_t size;
    bool deleted;
    std::uint8_t format;
    int seed;  // 0: zero digests
  } expected[] = {
      {u"plain.dat", 0, true, kIndexFormatPlain, 0},
      {u"packed.upd", 1000, false, kIndexFormatUpds, 2},
      {u"plain.dat", 5, false, kIndexFormatPlain, 3},
      {u"gone.txt", 0, true, kIndexFormatUnknown, 0},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const IndexFileInfo& f = root.files[i];
    EXPECT_EQ(expected[i].name, std::u16string(f.name.data(), f.name.size()));
    EXPECT_EQ(expected[i].size, f.size);
    EXPECT_EQ(expected[i].deleted, f.deleted);
    EXPECT_EQ(expected[i].format, f.format);
    if (expected[i].seed == 0)
      EXPECT_TRUE(IsZero(f.hash));
    else {
      const updater::HashInfo given = Digests(static_cast<std::uint8_t>(expected[i].seed));
      EXPECT_EQ(0, std::memcmp(&f.hash, &given, sizeof f.hash));
    }
  }
  EXPECT_TRUE(root.directories.empty());

  Close();
  EXPECT_TRUE(Traced("strg\t[data_storage_indexed:"));
  EXPECT_TRUE(Traced("IndexedDataStorageImpl::Init, this: 0x"));
  EXPECT_TRUE(Traced(", owned storage:0x"));
  EXPECT_TRUE(Traced("IndexedDataStorageImpl::FinalRelease, this: 0x"));
}

TEST_F(IndexedStorage, OpenReadsTheLastNameSegmentOnly) {
  owned.File(u"/b").data = "bee";
  owned.File(u"/index.bin");
  ASSERT_EQ(0, Make(IndexedDataStorageImpl::kModeRead));
  for (const char16_t* name : {u"a/b", u"b", u"/x/y/b"}) {
    oxa::IIO* io = nullptr;
    ASSERT_EQ(0, storage->Open(name, IDataStorage::kOpenRead, &io));
    EXPECT_EQ(&owned.File(u"/b"), io);
    EXPECT_EQ(u"/b", owned.opened.back());
    io->Release();
  }
  oxa::IIO* io = nullptr;
  EXPECT_EQ(oxa::eNotFound, storage->Open(u"missing", IDataStorage::kOpenRead, &io));
  EXPECT_EQ(oxa::eAccessDenied, storage->Open(u"b", IDataStorage::kOpenWrite, &io));
}

TEST_F(IndexedStorage, ReadOnlyAndCommittedStoragesRefuseChanges) {
  for (bool committed : {false, true}) {
    SCOPED_TRACE(committed);
    if (committed) {
      ASSERT_EQ(0, Make(IndexedDataStorageImpl::kModeWrite));
      ASSERT_EQ(0, Updateable()->Commit());
    } else {
      owned.File(u"/index.bin").data.clear();
      ASSERT_EQ(0, Make(IndexedDataStorageImpl::kModeRead));
    }
    EXPECT_EQ(oxa::eAccessDenied, Put(u"x", Bytes("x")));
    EXPECT_EQ(oxa::eAccessDenied, Updateable()->RemoveFile(u"x"));
    EXPECT_EQ(oxa::eAccessDenied, Updateable()->Commit());
    oxa::IIO* io = nullptr;
    EXPECT_EQ(oxa::eAccessDenied, storage->Open(u"x", IDataStorage::kOpenWrite, &io));
    EXPECT_TRUE(Root().files.empty());
  }
}

TEST_F(IndexedStorage, DamagedOrForeignIndexesAreRefused) {
  IndexDirectoryInfo unknownOnly;
  unknownOnly.files.resize(2);
  unknownOnly.files[0].name = u"a";
  unknownOnly.files[1].name = u"b";
  unknownOnly.files[1].deleted = true;
  IndexDirectoryInfo withFormat = unknownOnly;
  withFormat.files[1].format = kIndexFormatPlain;

  enum Setup { kMissing, kEmpty, kUnfootedUnknown, kUnfootedWithFormat, kFootedFlipped, kShortWithMark, kCut, kFooted };
  const struct {
    Setup setup;
    oxa::result_t result;
    const char* trace;
    std::size_t files;
  } cases[] = {
      {kMissing, eDataCorrupted, "index.bin not found", 0},
      {kEmpty, 0, nullptr, 0},
      {kUnfootedUnknown, 0, nullptr, 2},
      {kUnfootedWithFormat, eDataCorrupted, "Index footer corruption detected", 0},
      {kFootedFlipped, eDataCorrupted, "Index corruption detected by magic", 0},
      {kShortWithMark, eDataCorrupted, "Index corruption detected by serializer", 0},
      {kCut, eDataCorrupted, "Index corruption detected by serializer", 0},
      {kFooted, 0, nullptr, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    owned.files.clear();
    env.tracer.lines.clear();
    switch (c.setup) {
      case kMissing: break;
      case kEmpty: owned.File(u"/index.bin"); break;
      case kUnfootedUnknown: WriteIndexFile(unknownOnly, false); break;
      case kUnfootedWithFormat: WriteIndexFile(withFormat, false); break;
      case kFootedFlipped:
        WriteIndexFile(withFormat, true);
        owned.File(u"/index.bin").data[0] ^= 1;
        break;
      case kShortWithMark: owned.File(u"/index.bin").data = std::string("str0\0\0\0\0", 8); break;
      case kCut:
        WriteIndexFile(withFormat, false);
        owned.File(u"/index.bin").data.resize(owned.File(u"/index.bin").data.size() - 3);
        break;
      case kFooted: WriteIndexFile(withFormat, true); break;
    }
    // Reads come in small pieces: a short read is no end of the file.
    if (owned.files.count(u"/index.bin")) owned.File(u"/index.bin").readLimit = 5;
    const oxa::result_t r = Make(IndexedDataStorageImpl::kModeRead);
    EXPECT_EQ(c.result, r);
    if (c.trace) EXPECT_TRUE(Traced(c.trace));
    if (r == 0) {
      EXPECT_EQ(c.files, Root().files.size());
      EXPECT_EQ(c.setup == kFooted, Fingerprint() != 0);
    } else {
      EXPECT_EQ(nullptr, storage);
    }
  }
}

TEST_F(IndexedStorage, EveryCutAndFlippedByteOfAnIndexIsLoadedOrRefused) {
  IndexDirectoryInfo root;
  root.files.resize(3);
  for (std::size_t i = 0; i < 3; ++i) {
    root.files[i].name = u"file";
    root.files[i].size = 1000 + i;
    root.files[i].hash = Digests(static_cast<std::uint8_t>(i));
    root.files[i].format = kIndexFormatUpds;
  }
  WriteIndexFile(root, true);
  const std::string valid = owned.File(u"/index.bin").data;
  for (std::size_t i = 0; i < valid.size(); ++i) {
    for (bool cut : {true, false}) {
      std::string damaged = valid;
      if (cut)
        damaged.resize(i);
      else
        damaged[i] ^= 0x5a;
      owned.File(u"/index.bin").data = damaged;
      const oxa::result_t r = Make(IndexedDataStorageImpl::kModeRead);
      // A flipped byte breaks the fingerprint or the footer mark. A cut index has lost its
      // footer: the serializer refuses a cut inside a field, and entries that record a
      // stored form refuse the rest. What remains loadable is a record that ends before its
      // first entry, which reads as an empty index, as the serializer reads records written
      // before a field existed.
      if (!cut)
        EXPECT_EQ(eDataCorrupted, r) << "flipped byte " << i;
      else if (r == 0)
        EXPECT_TRUE(Root().files.empty()) << "cut at " << i;
    }
  }
}

TEST_F(IndexedStorage, FailuresLeaveTheIndexUnchangedAndCommitRetryable) {
  ASSERT_EQ(0, Make(IndexedDataStorageImpl::kModeWrite));

  owned.failOpenWrite = oxa::eAccessDenied;
  EXPECT_EQ(oxa::eAccessDenied, Put(u"a", Bytes("a")));
  EXPECT_TRUE(Traced("FilesystemDataStorageImpl::PutFile() "));
  owned.failOpenWrite = 0;

  oxa_test::MemoryIO failing;
  failing.data = "abc";
  failing.failRead = oxa::eFileNotFound;
  EXPECT_EQ(oxa::eFileNotFound, Updateable()->PutFile(u"b", Digests(1), &failing));
  EXPECT_TRUE(Root().files.empty());

  ASSERT_EQ(0, Put(u"c", Bytes("c")));
  owned.failCommit = oxa::eOutOfSpace;
  EXPECT_EQ(oxa::eOutOfSpace, Updateable()->Commit());
  EXPECT_TRUE(Traced("Storage commit failed"));
  owned.failCommit = 0;
  ASSERT_EQ(0, Updateable()->Commit());

  ASSERT_EQ(0, Make(IndexedDataStorageImpl::kModeRead));
  ASSERT_EQ(1u, Root().files.size());
  EXPECT_EQ(u"c", std::u16string(Root().files[0].name.data(), Root().files[0].name.size()));
}

// An IO that takes at most 3 bytes a write, as an IO may.
class ShortWriteIO : public oxa_test::MemoryIO {
 public:
  oxa::result_t Write(const void* p, std::uint32_t size, std::uint32_t* written) override {
    return MemoryIO::Write(p, std::min<std::uint32_t>(size, 3), written);
  }
};

TEST_F(IndexedStorage, ShortWritesAreContinued) {
  owned.files[u"/index.bin"] = std::make_unique<ShortWriteIO>();
  owned.files[u"/f"] = std::make_unique<ShortWriteIO>();
  ASSERT_EQ(0, Make(IndexedDataStorageImpl::kModeWrite));
  ASSERT_EQ(0, Put(u"f", Bytes("some longer file content")));
  ASSERT_EQ(0, Updateable()->Commit());
  EXPECT_EQ("some longer file content", owned.File(u"/f").data);
  owned.File(u"/index.bin").position = 0;
  ASSERT_EQ(0, Make(IndexedDataStorageImpl::kModeRead));
  ASSERT_EQ(1u, Root().files.size());
  EXPECT_EQ(24u, Root().files[0].size);
}

TEST_F(IndexedStorage, InitWithoutOwnedStorageOrSerializerFails) {
  IDataStorage* out = nullptr;
  EXPECT_EQ(oxa::eInvalidArgument, CreateIndexedDataStorage(&env.locator, nullptr, 0, &out));
  EXPECT_EQ(nullptr, out);
  env.locator.services.erase(oxa::iid_of<oxa::IBinarySerializer>);
  owned.File(u"/index.bin").data = "x";
  EXPECT_EQ(oxa::eNoInterface, CreateIndexedDataStorage(&env.locator, &owned, 0, &out));
  EXPECT_TRUE(Traced("IBinarySerializer not available"));
}

}  // namespace
}  // namespace storage::test
