// The packed IO factory: containers opened from files and from IO objects, the fall-back
// to a plain file through the locator's file factory, and the two ways of unpacking an
// IO (keeping input that is no container, or refusing it).
#include "packed_io/src/factory_impl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "oxa/ifile_factory.h"
#include "packed_io/squeezer.h"
#include "packed_io/src/mem_io_impl.h"
#include "support/counted.h"
#include "support/service_locator.h"
#include "support/temp_folder.h"

namespace packed_io {
namespace {

using test::Bytes;

// A file factory that records its last call and answers with a result of its choice.
class FakeFileFactory : public oxa::test::Counted<oxa::IFileFactory> {
 public:
  oxa::result_t CreateFile(const char16_t* fileName, std::uint32_t accessMask, std::uint32_t shareMode,
                           std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes,
                           oxa::IIO** io) override {
    ++calls;
    name = fileName ? fileName : u"<null>";
    access = accessMask;
    share = shareMode;
    disposition = creationDisposition;
    flags = flagsAndAttributes;
    if (oxa::Succeeded(result)) *io = plain;
    return result;
  }
  int calls = 0;
  std::u16string name;
  std::uint32_t access = 0, share = 0, disposition = 0, flags = 0;
  oxa::result_t result = oxa::sOk;
  oxa::IIO* plain = nullptr;
};

// The test locator, which also serves the file factory (when set) and records the class id
// it was asked for.
class Locator : public oxa::test::ServiceLocator {
 public:
  oxa::result_t GetInterface(oxa::iid_t iid, oxa::clsid_t clsid, void** out) override {
    if (iid == oxa::iid_of<oxa::IFileFactory>) {
      fileFactoryClsid = clsid;
      if (!files) {
        *out = nullptr;
        return oxa::eNoInterface;
      }
      return files->QueryInterface(iid, out);
    }
    return ServiceLocator::GetInterface(iid, clsid, out);
  }
  FakeFileFactory* files = nullptr;
  oxa::clsid_t fileFactoryClsid = 0;
};

// An IO whose size and read are set by the test.
class FakeIo : public oxa::test::Counted<oxa::IIO> {
 public:
  oxa::result_t Read(void*, std::uint32_t, std::uint32_t* read) override {
    ++reads;
    *read = 0;
    return oxa::sOk;
  }
  oxa::result_t Write(const void*, std::uint32_t, std::uint32_t*) override { return oxa::eNotSupported; }
  oxa::result_t Seek(std::uint32_t, std::int64_t, std::uint64_t*) override { return oxa::eNotSupported; }
  oxa::result_t GetPosition(std::uint64_t*) override { return oxa::eNotSupported; }
  oxa::result_t GetSize(std::uint64_t* s) override {
    *s = size;
    return sizeResult;
  }
  oxa::result_t SetSize(std::uint64_t) override { return oxa::eNotSupported; }
  oxa::result_t Flush() override { return oxa::eNotSupported; }
  std::uint64_t size = 0;
  oxa::result_t sizeResult = oxa::sOk;
  int reads = 0;
};

Bytes ReadAll(oxa::IIO* io) {
  std::uint64_t size = 0;
  EXPECT_EQ(io->GetSize(&size), oxa::sOk);
  Bytes out(static_cast<std::size_t>(size));
  std::uint32_t count = 0;
  if (size) {
    EXPECT_EQ(io->Read(out.data(), static_cast<std::uint32_t>(size), &count), oxa::sOk);
  }
  EXPECT_EQ(count, size);
  return out;
}

class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(oxa::CreateObjectInstance<oxa::default_object_t<FactoryImpl>>(
                  &locator, oxa::iid_of<IPackedIOFactory>, reinterpret_cast<void**>(&factory)),
              oxa::sOk);
  }
  void TearDown() override {
    factory->Release();
    EXPECT_EQ(locator.allocator.live.load(), 0);
  }

  std::string WriteFile(const std::string& name, const Bytes& content) {
    const std::string path = folder.File(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_TRUE(f);
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
  }
  // An IO over bytes, at position 0.
  oxa::IIO* Source(const Bytes& bytes) {
    oxa::IIO* io = nullptr;
    EXPECT_EQ(CreateMemIo(&locator, ByteVector(bytes.begin(), bytes.end()), &io), oxa::sOk);
    return io;
  }

  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

  Locator locator;
  oxa::test::TempFolder folder;
  IPackedIOFactory* factory = nullptr;
};

TEST_F(FactoryTest, OpenPackedGivesTheFileInsideAContainerFile) {
  Bytes big;
  for (int i = 0; i < 40000; ++i) big.push_back(static_cast<std::uint8_t>(i % 251));
  struct Case {
    const char* name;
    Bytes data;
  };
  // The big container spans several 16384-byte read blocks.
  const Case cases[] = {{"small", {'p', 'w', 'd', 'b'}}, {"spans read blocks", big}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes container = test::Squeeze(c.data);
    const std::string path = WriteFile("packed", container);
    oxa::IIO* io = nullptr;
    ASSERT_EQ(factory->OpenPacked(Wide(path).c_str(), kAccessRead, 3, &io), oxa::sOk);
    EXPECT_EQ(ReadAll(io), c.data);
    io->Release();
  }
  EXPECT_TRUE(locator.tracer.lines.empty());
}

TEST_F(FactoryTest, OpenPackedRefusals) {
  const std::string packedEmpty = WriteFile("packed_empty", test::Squeeze({}));
  const std::string plain = WriteFile("plain", {'S', 'Q', 'Z', 'E', 1});
  const std::string missing = folder.File("missing");
  struct Case {
    const char* name;
    const char16_t* path;
    std::uint32_t access;
    bool nullOut;
    oxa::result_t result;
    const char* line;  // at its level, or null for none
    oxa::ITracer::TraceLevel level;
  };
  const std::u16string missing16 = Wide(missing), empty16 = Wide(packedEmpty), plain16 = Wide(plain);
  const std::string missingLine = "pkdio\tfailed to open via fopen file " + missing;
  const Case cases[] = {
      {"null out", missing16.c_str(), 1, true, oxa::eInvalidArgument, nullptr, 0},
      {"read-write mask, file system untouched", missing16.c_str(), 3, false, oxa::eUnexpected, nullptr, 0},
      {"null path", nullptr, 1, false, oxa::eInvalidArgument, nullptr, 0},
      {"empty path", u"", 1, false, oxa::eInvalidArgument, nullptr, 0},
      {"missing file", missing16.c_str(), 1, false, oxa::eFail, missingLine.c_str(), oxa::ITracer::kWarning},
      {"container of an empty file", empty16.c_str(), 1, false, oxa::eFail, nullptr, 0},
      {"plain file", plain16.c_str(), 1, false, oxa::eFail, kTooShortText, oxa::ITracer::kError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    locator.tracer.Clear();
    oxa::IIO* io = reinterpret_cast<oxa::IIO*>(0x1);
    EXPECT_EQ(factory->OpenPacked(c.path, c.access, 0, c.nullOut ? nullptr : &io), c.result);
    EXPECT_EQ(io, reinterpret_cast<oxa::IIO*>(0x1)) << "out parameter untouched";
    if (c.line) {
      EXPECT_EQ(locator.tracer.lines.size(), 1u);
      EXPECT_TRUE(locator.tracer.Has(c.level, c.line));
    } else {
      EXPECT_TRUE(locator.tracer.lines.empty());
    }
  }
}

TEST_F(FactoryTest, OpenPackedOrPlainFallsBackToTheFileFactory) {
  FakeFileFactory files;
  FakeIo plainIo;
  files.plain = &plainIo;
  locator.files = &files;
  const std::u16string packed = Wide(WriteFile("packed", test::Squeeze({'x', 'y'})));
  const std::u16string plain = Wide(WriteFile("plain", {'h', 'i'}));
  const std::u16string missing = Wide(folder.File("missing"));

  oxa::IIO* io = nullptr;
  ASSERT_EQ(factory->OpenPackedOrPlain(packed.c_str(), 1, 3, &io), oxa::sOk);
  EXPECT_EQ(ReadAll(io), (Bytes{'x', 'y'}));
  io->Release();
  EXPECT_EQ(files.calls, 0) << "a container is not opened as a plain file";

  struct Case {
    const char* name;
    const std::u16string* path;
    std::uint32_t access;
    oxa::result_t fileResult;
  };
  const Case cases[] = {
      {"plain file", &plain, 1, oxa::sOk},
      {"missing file: the file factory's failure", &missing, 1, oxa::eFileNotFound},
      {"read-write mask: never read as a container", &packed, 3, oxa::sOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.calls = 0;
    files.result = c.fileResult;
    locator.fileFactoryClsid = 0;
    io = nullptr;
    EXPECT_EQ(factory->OpenPackedOrPlain(c.path->c_str(), c.access, 4, &io), c.fileResult);
    EXPECT_EQ(files.calls, 1);
    EXPECT_EQ(locator.fileFactoryClsid, oxa::kClsidNfioFileFactory);
    EXPECT_EQ(files.name, *c.path);
    EXPECT_EQ(files.access, c.access);
    EXPECT_EQ(files.share, 1u);
    EXPECT_EQ(files.disposition, 4u);
    EXPECT_EQ(files.flags, 0u);
    EXPECT_EQ(io, oxa::Succeeded(c.fileResult) ? &plainIo : nullptr);
  }
  EXPECT_EQ(files.refs.load(), 0) << "the file factory is released";
}

TEST_F(FactoryTest, OpenPackedOrPlainWithoutFileFactoryAnswersTheContainerFailure) {
  const std::u16string plain = Wide(WriteFile("plain", {'h', 'i'}));
  oxa::IIO* io = nullptr;
  EXPECT_EQ(factory->OpenPackedOrPlain(plain.c_str(), 1, 3, &io), oxa::eFail);
  EXPECT_EQ(factory->OpenPackedOrPlain(plain.c_str(), 3, 3, &io), oxa::eUnexpected);
  EXPECT_EQ(factory->OpenPackedOrPlain(plain.c_str(), 1, 3, nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(io, nullptr);
  EXPECT_EQ(locator.fileFactoryClsid, oxa::kClsidNfioFileFactory);
}

TEST_F(FactoryTest, UnpackIoAndUnpackIoStrict) {
  IPackedIOFactoryStrict* strictFace = nullptr;
  ASSERT_EQ(factory->QueryInterface(oxa::iid_of<IPackedIOFactoryStrict>, reinterpret_cast<void**>(&strictFace)),
            oxa::sOk);

  const Bytes sound = test::Squeeze({'d', 'a', 't', 'a'});
  Bytes damaged = sound;
  damaged[20] ^= 0x01;  // checksum
  Bytes damagedPadded = damaged;
  damagedPadded.insert(damagedPadded.end(), {7, 7, 7});
  const Bytes emptyFile = test::Squeeze({});
  const Bytes fiveBytes = {1, 2, 3, 4, 5};
  const std::string corrupted = "pkdio\tInput IO is corrupted";

  struct Case {
    const char* name;
    Bytes source;
    oxa::result_t unpackResult;
    Bytes unpackData;
    bool tracesCorrupted;
    oxa::result_t strictResult;
    Bytes strictData;
  };
  const Case cases[] = {
      {"sound container", sound, oxa::sOk, {'d', 'a', 't', 'a'}, false, oxa::sOk, {'d', 'a', 't', 'a'}},
      {"five bytes, no container", fiveBytes, oxa::sFalse, fiveBytes, false, oxa::eFail, {}},
      {"damaged container", damaged, oxa::sFalse, damaged, true, oxa::eFail, {}},
      {"damaged container with trailing bytes (handed back cut)", damagedPadded, oxa::sFalse, damaged, true,
       oxa::eFail, {}},
      {"container of an empty file", emptyFile, oxa::eFail, {}, false, oxa::sOk, {}},
      {"empty source", {}, oxa::eFail, {}, false, oxa::eFail, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    using Unpack = std::function<oxa::result_t(oxa::IIO*, oxa::IIO**)>;
    const std::pair<const char*, Unpack> calls[] = {
        {"UnpackIo", [&](oxa::IIO* s, oxa::IIO** o) { return factory->UnpackIo(s, o); }},
        {"UnpackIoStrict", [&](oxa::IIO* s, oxa::IIO** o) { return factory->UnpackIoStrict(s, o); }},
        {"strict face", [&](oxa::IIO* s, oxa::IIO** o) { return strictFace->UnpackIo(s, o); }},
    };
    for (const auto& [callName, call] : calls) {
      SCOPED_TRACE(callName);
      const bool lenient = std::string(callName) == "UnpackIo";
      const oxa::result_t expected = lenient ? c.unpackResult : c.strictResult;
      locator.tracer.Clear();
      oxa::IIO* source = Source(c.source);
      oxa::IIO* io = reinterpret_cast<oxa::IIO*>(0x1);
      EXPECT_EQ(call(source, &io), expected);
      source->Release();
      if (oxa::Succeeded(expected)) {
        EXPECT_EQ(ReadAll(io), lenient ? c.unpackData : c.strictData);
        io->Release();
      } else {
        EXPECT_EQ(io, reinterpret_cast<oxa::IIO*>(0x1)) << "out parameter untouched";
      }
      EXPECT_EQ(locator.tracer.Has(oxa::ITracer::kError, corrupted), lenient && c.tracesCorrupted);
    }
  }
  strictFace->Release();
}

TEST_F(FactoryTest, ReadingTheSource) {
  // A source positioned in the middle gives a short read.
  oxa::IIO* source = Source(test::Squeeze({'a'}));
  ASSERT_EQ(source->Seek(0, 3, nullptr), oxa::sOk);
  oxa::IIO* io = nullptr;
  EXPECT_EQ(factory->UnpackIo(source, &io), oxa::eFail);
  EXPECT_EQ(factory->UnpackIoStrict(source, &io), oxa::eFail);
  source->Release();

  FakeIo fake;
  fake.sizeResult = oxa::eMediaError;
  EXPECT_EQ(factory->UnpackIo(&fake, &io), oxa::eMediaError);
  EXPECT_EQ(factory->UnpackIoStrict(&fake, &io), oxa::eMediaError);

  // 4 GiB or more is refused before any room is made or byte read.
  fake.sizeResult = oxa::sOk;
  fake.size = 0x100000005ull;
  EXPECT_EQ(factory->UnpackIo(&fake, &io), oxa::eFail);
  EXPECT_EQ(fake.reads, 0);
  EXPECT_EQ(io, nullptr);

  EXPECT_EQ(factory->UnpackIo(nullptr, &io), oxa::eInvalidArgument);
  EXPECT_EQ(factory->UnpackIo(&fake, nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(factory->UnpackIoStrict(nullptr, &io), oxa::eInvalidArgument);
  EXPECT_EQ(factory->UnpackIoStrict(&fake, nullptr), oxa::eInvalidArgument);
}

TEST_F(FactoryTest, AllocationFailuresBecomeOutOfMemory) {
  oxa::IIO* source = Source(test::Squeeze(Bytes(64, 'm')));
  locator.allocator.failAllocate = true;
  oxa::IIO* io = nullptr;
  EXPECT_EQ(factory->UnpackIo(source, &io), oxa::eOutOfMemory);
  EXPECT_EQ(factory->UnpackIoStrict(source, &io), oxa::eOutOfMemory);
  locator.allocator.failAllocate = false;
  EXPECT_EQ(io, nullptr);
  source->Release();
}

}  // namespace
}  // namespace packed_io
