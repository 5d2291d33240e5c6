#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "iso9660.h"
#include "iso_result.h"
#include "memory_cdimg.h"
#include "oxa/rtl/object.h"
#include "read_io.h"
#include "write_io.h"

namespace storage {
namespace {

using iso9660::testing::MemoryCdimg;

// The least storage the IO objects need: an image model over an image in memory.
class FakeStorage : public detail::IIsoImageOwner, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IObject>;

  FakeStorage() : image(std::make_shared<MemoryCdimg>()) { iso.Load(image); }
  iso9660::cIso9660& IsoImage() noexcept override { return iso; }

  std::shared_ptr<MemoryCdimg> image;
  iso9660::cIso9660 iso;
};

using FakeStorageObject = oxa::Object<FakeStorage, oxa::SimpleObjectFactory>;
using ReadIOObject = oxa::Object<ReadIO, oxa::SimpleObjectFactory>;
using WriteIOObject = oxa::Object<WriteIO, oxa::SimpleObjectFactory>;

oxa::objptr_t<FakeStorageObject> MakeStorage() {
  oxa::objptr_t<FakeStorageObject> storage;
  EXPECT_EQ(oxa::CreateObject(nullptr, storage), 0);
  return storage;
}

oxa::objptr_t<ReadIOObject> MakeReadIO(std::uint64_t begin, std::uint64_t end, detail::IIsoImageOwner* owner) {
  oxa::objptr_t<ReadIOObject> io;
  EXPECT_EQ(oxa::CreateObject(nullptr, io), 0);
  EXPECT_EQ(io->Init(begin, end, owner), 0);
  return io;
}

oxa::objptr_t<WriteIOObject> MakeWriteIO(const char* path, detail::IIsoImageOwner* owner, std::int32_t order) {
  oxa::objptr_t<WriteIOObject> io;
  EXPECT_EQ(oxa::CreateObject(nullptr, io), 0);
  EXPECT_EQ(io->Init(path, owner, order), 0);
  return io;
}

std::uint64_t Position(oxa::IIO* io) {
  std::uint64_t p = ~0ull;
  EXPECT_EQ(io->GetPosition(&p), 0);
  return p;
}

std::string Data(const std::shared_ptr<MemoryCdimg>& image, std::uint32_t offset, std::uint32_t size) {
  return std::string(image->bytes().begin() + offset, image->bytes().begin() + offset + size);
}

// A storage whose image holds "0123456789" at offset 100 (image bytes 0..199).
struct ReadFixture {
  ReadFixture() : storage(MakeStorage()) {
    std::string bytes(200, '.');
    bytes.replace(100, 10, "0123456789");
    storage->image->bytes().assign(bytes.begin(), bytes.end());
    io = MakeReadIO(100, 110, storage.get());
  }
  oxa::objptr_t<FakeStorageObject> storage;
  oxa::objptr_t<ReadIOObject> io;
};

TEST(ReadIO, ReadsTheWindowOnly) {
  ReadFixture f;
  char buffer[100];
  std::uint32_t n = 0;
  ASSERT_EQ(f.io->Seek(oxa::IIO::kSeekBegin, 8, nullptr), 0);
  EXPECT_EQ(f.io->Read(buffer, 100, &n), 0);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(std::string(buffer, n), "89");
  EXPECT_EQ(Position(f.io.get()), 10u);
  EXPECT_EQ(f.io->Read(buffer, 100, &n), 0);  // the end
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(f.io->Seek(oxa::IIO::kSeekBegin, 0, nullptr), 0);  // restart
  EXPECT_EQ(f.io->Read(buffer, 4, &n), 0);
  EXPECT_EQ(std::string(buffer, n), "0123");
  std::uint64_t size = 0;
  EXPECT_EQ(f.io->GetSize(&size), 0);
  EXPECT_EQ(size, 10u);
}

TEST(ReadIO, Seeks) {
  struct Case {
    const char* name;
    std::uint32_t origin;
    std::int64_t offset;
    oxa::result_t code;
    std::uint64_t position;  // relative, after the seek (from position 4)
  };
  const Case cases[] = {
      {"end", oxa::IIO::kSeekEnd, 0, 0, 10},
      {"back from the end", oxa::IIO::kSeekEnd, -3, 0, 7},
      {"current forward", oxa::IIO::kSeekCurrent, 2, 0, 6},
      {"current backward", oxa::IIO::kSeekCurrent, -4, 0, 0},
      {"before the start", oxa::IIO::kSeekBegin, -1, oxa::eInvalidState, 4},
      {"past the end", oxa::IIO::kSeekEnd, 1, oxa::eInvalidState, 4},
      {"far before the image", oxa::IIO::kSeekCurrent, -200, oxa::eInvalidState, 4},
      {"unknown origin", 3, 0, oxa::eInvalidArgument, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadFixture f;
    ASSERT_EQ(f.io->Seek(oxa::IIO::kSeekBegin, 4, nullptr), 0);
    std::uint64_t reported = ~0ull;
    EXPECT_EQ(f.io->Seek(c.origin, c.offset, &reported), c.code);
    if (c.code == 0) {
      EXPECT_EQ(reported, c.position);
    }
    EXPECT_EQ(Position(f.io.get()), c.position);
  }
}

TEST(ReadIO, RefusalsAndRange) {
  ReadFixture f;
  std::uint32_t n = 7;
  EXPECT_EQ(f.io->Read(nullptr, 1, &n), oxa::eInvalidArgument);
  EXPECT_EQ(n, 7u);
  EXPECT_EQ(f.io->Write("x", 1, &n), oxa::eNotImplemented);
  EXPECT_EQ(f.io->SetSize(1), oxa::eNotImplemented);
  EXPECT_EQ(f.io->Flush(), oxa::eNotImplemented);

  oxa::objptr_t<detail::IContainedFile> contained;
  ASSERT_EQ(f.io->QueryInterface(0xa498871au, contained.receive()), 0);
  std::uint64_t begin = 0, end = 0;
  EXPECT_EQ(contained->GetRange(&begin, &end), 0);
  EXPECT_EQ(begin, 100u);
  EXPECT_EQ(end, 110u);
  void* other = &n;
  EXPECT_EQ(f.io->QueryInterface(0x12345678u, &other), oxa::eNoInterface);
  EXPECT_EQ(other, nullptr);
}

// An image file that fails keeps the read count and the position as they were.
class FailingCdimg : public MemoryCdimg {
 public:
  std::uint32_t ReadAt(std::uint32_t, void*, std::uint32_t) override {
    throw oxa::ResultCodeException("test", 1, oxa::MakeResult(0x80000059u), u"Failed to read data from file");
  }
};

TEST(ReadIO, ImageFileFailureIsReturned) {
  auto storage = MakeStorage();
  auto failing = std::make_shared<FailingCdimg>();
  storage->iso.Load(failing);
  auto io = MakeReadIO(2048, 2148, storage.get());
  char buffer[8];
  std::uint32_t n = 5;
  EXPECT_EQ(io->Read(buffer, 8, &n), oxa::MakeResult(0x80000059u));
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(Position(io.get()), 0u);
}

TEST(WriteIO, OverwritesExtendsAndResizes) {
  auto storage = MakeStorage();
  auto io = MakeWriteIO("a.txt", storage.get(), 0);
  std::uint32_t n = 0;
  ASSERT_EQ(io->Write("abcde", 5, &n), 0);
  EXPECT_EQ(n, 5u);
  ASSERT_EQ(io->Seek(oxa::IIO::kSeekBegin, 2, nullptr), 0);
  ASSERT_EQ(io->Write("12345", 5, &n), 0);
  std::uint64_t size = 0;
  EXPECT_EQ(io->GetSize(&size), 0);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(Position(io.get()), 7u);

  EXPECT_EQ(io->Seek(oxa::IIO::kSeekBegin, 8, nullptr), oxa::eInvalidState);
  EXPECT_EQ(io->Seek(oxa::IIO::kSeekBegin, -1, nullptr), oxa::eInvalidState);
  EXPECT_EQ(io->Seek(3, 0, nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(Position(io.get()), 7u);

  ASSERT_EQ(io->SetSize(3), 0);
  EXPECT_EQ(Position(io.get()), 3u);
  ASSERT_EQ(io->SetSize(10), 0);
  EXPECT_EQ(Position(io.get()), 3u);
  EXPECT_EQ(io->SetSize(0x100000000ull), oxa::eMoreThan);
  EXPECT_EQ(io->GetSize(&size), 0);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(io->Write(nullptr, 1, &n), oxa::eInvalidArgument);
  EXPECT_EQ(io->Read(&n, 1, &n), oxa::eNotImplemented);

  ASSERT_EQ(io->Flush(), 0);
  std::uint32_t file_size = 0, offset = 0;
  storage->iso.GetFileLocation("a.txt", &file_size, &offset);
  EXPECT_EQ(file_size, 10u);
  storage->iso.Save();
  storage->iso.GetFileLocation("a.txt", &file_size, &offset);
  EXPECT_EQ(Data(storage->image, offset, file_size), std::string("ab1", 3) + std::string(7, '\0'));
}

TEST(WriteIO, FlushSealsTheObject) {
  auto storage = MakeStorage();
  auto io = MakeWriteIO("dir/empty", storage.get(), 0);
  ASSERT_EQ(io->Flush(), 0);  // an empty file
  EXPECT_TRUE(storage->iso.Exists("dir/empty"));
  std::uint32_t n = 0;
  std::uint64_t value = 0;
  EXPECT_EQ(io->Flush(), oxa::eAccessDenied);
  EXPECT_EQ(io->Write("x", 1, &n), oxa::eAccessDenied);
  EXPECT_EQ(io->Seek(oxa::IIO::kSeekBegin, 0, nullptr), oxa::eAccessDenied);
  EXPECT_EQ(io->GetSize(&value), oxa::eAccessDenied);
  EXPECT_EQ(io->GetPosition(&value), oxa::eAccessDenied);
  EXPECT_EQ(io->SetSize(0), oxa::eAccessDenied);
  EXPECT_EQ(io->Read(&n, 1, &n), oxa::eNotImplemented);
}

TEST(WriteIO, FlushOfAnExistingNameKeepsTheObjectOpen) {
  auto storage = MakeStorage();
  ASSERT_NE(storage->iso.AddFileFromMemory("a.txt", "old", 3, 0), nullptr);
  auto io = MakeWriteIO("a.txt", storage.get(), 1);
  std::uint32_t n = 0;
  ASSERT_EQ(io->Write("new", 3, &n), 0);
  EXPECT_EQ(io->Flush(), oxa::eFail);
  std::uint64_t size = 0;
  EXPECT_EQ(io->GetSize(&size), 0);
  EXPECT_EQ(size, 3u);
}

TEST(WriteIO, InitChecks) {
  auto storage = MakeStorage();
  struct Case {
    const char* name;
    const char* path;
    bool owner;
    oxa::result_t code;
  };
  const Case cases[] = {
      {"null path", nullptr, true, oxa::eInvalidArgument},
      {"no owner", "a", false, oxa::eInvalidArgument},
      {"empty path", "", true, oxa::eInvalidState},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oxa::objptr_t<WriteIOObject> io;
    ASSERT_EQ(oxa::CreateObject(nullptr, io), 0);
    EXPECT_EQ(io->Init(c.path, c.owner ? storage.get() : nullptr, 0), c.code);
    std::uint32_t n = 0;
    EXPECT_LT(io->Write("x", 1, &n), 0);
  }
}

// The file opened first is laid out first, whatever order the files are flushed in.
TEST(WriteIO, OrderNumberDecidesTheLayout) {
  auto storage = MakeStorage();
  auto first = MakeWriteIO("first", storage.get(), 0);
  auto second = MakeWriteIO("second", storage.get(), 1);
  std::uint32_t n = 0;
  ASSERT_EQ(second->Write("2", 1, &n), 0);
  ASSERT_EQ(first->Write("1", 1, &n), 0);
  ASSERT_EQ(second->Flush(), 0);
  ASSERT_EQ(first->Flush(), 0);
  storage->iso.Save();
  std::uint32_t size = 0, first_offset = 0, second_offset = 0;
  storage->iso.GetFileLocation("first", &size, &first_offset);
  storage->iso.GetFileLocation("second", &size, &second_offset);
  EXPECT_LT(first_offset, second_offset);
  EXPECT_EQ(Data(storage->image, first_offset, 1), "1");
}

// The IO objects keep their storage alive.
TEST(IsoIOObjects, HoldTheirStorage) {
  auto storage = MakeStorage();
  auto write = MakeWriteIO("a", storage.get(), 0);
  auto read = MakeReadIO(0, 0, storage.get());
  FakeStorageObject* raw = storage.get();
  storage.reset();
  EXPECT_EQ(raw->AddRef(), 3u);
  raw->Release();
}

TEST(IsoResult, TranslatesTheImageExceptions) {
  struct Case {
    const char* name;
    void (*raise)();
    oxa::result_t code;
  };
  const Case cases[] = {
      {"result code", [] { throw oxa::SystemException("f", 1, oxa::MakeResult(0x80010102u)); }, oxa::MakeResult(0x80010102u)},
      {"bad argument", [] { throw iso9660::BadArgumentException(); }, oxa::eInvalidArgument},
      {"io", [] { throw iso9660::IOException(); }, oxa::eMediaError},
      {"format", [] { throw iso9660::InvalidFileFormatException(); }, kInvalidImageFormat},
      {"not found", [] { throw iso9660::NotFoundException(); }, oxa::eNotFound},
      {"exists", [] { throw iso9660::AlreadyExistException(); }, oxa::eAlreadyExists},
      {"memory", [] { throw std::bad_alloc(); }, oxa::eOutOfMemory},
      {"length", [] { throw std::length_error("x"); }, oxa::eOutOfMemory},
      {"other", [] { throw 5; }, oxa::eFail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oxa::result_t r = 0;
    try {
      c.raise();
    } catch (...) {
      r = ResultFromCurrentException();
    }
    EXPECT_EQ(r, c.code);
  }
}

}  // namespace
}  // namespace storage
