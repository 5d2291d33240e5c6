#include "updater/storage/src/data_storage_compression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "oxa/memory_io.h"
#include "oxa/rtl/object.h"
#include "memory_io.h"
#include "support/service_locator.h"
#include "upds_test_helpers.h"
#include "wyr_tools/storage_result_codes.h"

namespace storage::test {
namespace {

// The service as the storage's public classes carry it: they supply the IObject part.
class Compression : public DataStorageCompressionImpl {
 public:
  using interfaces = oxa::interface_list<updater::IUpdatableStorageCompression>;
  explicit Compression(oxa::IServiceLocator* locator) : DataStorageCompressionImpl(locator) {}
};

// A source over bytes the test keeps, handing out at most `readLimit` bytes a read and
// failing the operations it is told to.
class Source : public oxa_test::MemoryIO {
 public:
  explicit Source(const ByteVector& bytes) { data.assign(bytes.begin(), bytes.end()); }
};

ByteVector ReadAll(oxa::IIO* io) {
  ByteVector all;
  std::uint8_t buffer[4096];
  std::uint32_t read = 0;
  while (io->Read(buffer, sizeof buffer, &read) == 0 && read != 0) all.append(buffer, buffer + read);
  return all;
}

class CompressionService : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, (oxa::Object<Compression, oxa::SimpleObjectFactory>::Create(&locator, &object)));
    service = object;
  }
  void TearDown() override {
    if (object) object->Release();
  }

  oxa::test::ServiceLocator locator;
  oxa::Object<Compression, oxa::SimpleObjectFactory>* object = nullptr;
  updater::IUpdatableStorageCompression* service = nullptr;
};

TEST_F(CompressionService, DeflatedThenInflatedGivesTheBytesBack) {
  for (const ByteVector& input : {Bytes("a"), RandomBytes(200000), Repeated(150000)}) {
    for (std::size_t chunk : {std::size_t{SIZE_MAX}, std::size_t{7}}) {
      SCOPED_TRACE(testing::Message() << "size " << input.size() << " chunk " << chunk);
      Source source(input);
      source.readLimit = chunk;
      oxa::IIO* deflated = nullptr;
      ASSERT_EQ(0, service->GetDeflatedIO(&source, &deflated));
      const ByteVector stream = ReadAll(deflated);
      UpdsHeaderInfo info;
      ASSERT_TRUE(ParseUpdsHeader(stream.data(), stream.data() + stream.size(), info));
      EXPECT_EQ(2u, info.level);
      EXPECT_EQ(input.size(), info.size);

      deflated->Seek(oxa::IIO::kSeekEnd, -3, nullptr);
      EXPECT_EQ(1, service->IsDeflated(deflated));  // not at its start
      EXPECT_EQ(0, service->IsDeflated(deflated));
      std::uint64_t position = 99;
      deflated->GetPosition(&position);
      EXPECT_EQ(0u, position);

      Source streamSource(stream);
      streamSource.readLimit = chunk;
      EXPECT_EQ(0, service->IsDeflated(&streamSource));
      oxa::IIO* inflated = nullptr;
      ASSERT_EQ(0, service->GetInflatedIO(&streamSource, &inflated));
      EXPECT_TRUE(ReadAll(inflated) == input);
      deflated->Release();
      inflated->Release();
    }
  }
  EXPECT_TRUE(locator.tracer.lines.empty());
}

TEST_F(CompressionService, PlainFilesAreNotCompressedAndStayAtTheStart) {
  struct Case {
    const char* name;
    std::string text;
  };
  for (const Case& c : {Case{"100 bytes", std::string(100, 'p')}, Case{"5 bytes", "short"}}) {
    SCOPED_TRACE(c.name);
    Source source(Bytes(c.text));
    oxa::IIO* out = reinterpret_cast<oxa::IIO*>(1);
    EXPECT_EQ(eNotCompressed, service->GetInflatedIO(&source, &out));
    EXPECT_EQ(0u, source.position);
    source.position = 3;
    EXPECT_EQ(1, service->IsDeflated(&source));
    EXPECT_EQ(0u, source.position);
  }
  EXPECT_TRUE(locator.tracer.lines.empty());
}

TEST_F(CompressionService, DeflatesFromTheSourcePosition) {
  Source source(Bytes("0123456789tail"));
  source.position = 10;
  oxa::IIO* deflated = nullptr;
  ASSERT_EQ(0, service->GetDeflatedIO(&source, &deflated));
  const ByteVector stream = ReadAll(deflated);
  ByteVector output;
  UpdsHeaderInfo info;
  InflateUpds(stream.data(), stream.data() + stream.size(), output, info, nullptr);
  EXPECT_TRUE(output == Bytes("tail"));
  deflated->Release();
}

TEST_F(CompressionService, FailuresAnswerTheirCodeAndAreTraced) {
  ByteVector damaged = Deflated(Bytes(std::string(300, 'd')));
  damaged[damaged.size() - 8] ^= 1;
  struct Case {
    const char* name;
    ByteVector bytes;
    bool inflate;
    oxa::result_t failSize;
    oxa::result_t failRead;
    oxa::result_t code;
    const char* traced;  // null: nothing traced
  };
  const oxa::result_t ioError = oxa::MakeResult(0x80000059u);
  const Case cases[] = {
      {"empty source", ByteVector(), false, 0, 0, oxa::eFail, "strg\tGetDeflatedIO() "},
      {"deflate size fails", Bytes("x"), false, ioError, 0, ioError, "IIO::GetSize failed"},
      {"deflate read fails", Bytes("x"), false, 0, ioError, ioError, "Reading failed"},
      {"inflate size fails", Bytes("x"), true, ioError, 0, ioError, "strg\tGetInflatedIO() "},
      {"inflate header read fails", damaged, true, 0, ioError, ioError, "Reading header failed"},
      {"damaged stream", damaged, true, 0, 0, eDataCorrupted, "UPDS CRC mistmatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    locator.tracer.Clear();
    Source source(c.bytes);
    source.failGetSize = c.failSize;
    source.failRead = c.failRead;
    oxa::IIO* out = nullptr;
    EXPECT_EQ(c.code, c.inflate ? service->GetInflatedIO(&source, &out) : service->GetDeflatedIO(&source, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_GE(locator.tracer.Count(c.traced), 1);
  }
  locator.tracer.Clear();
  Source source(Bytes("x"));
  oxa::IIO* out = nullptr;
  EXPECT_EQ(oxa::eInvalidArgument, service->GetDeflatedIO(nullptr, &out));
  EXPECT_EQ(oxa::eInvalidArgument, service->GetDeflatedIO(&source, nullptr));
  EXPECT_EQ(oxa::eInvalidArgument, service->GetInflatedIO(nullptr, &out));
  EXPECT_EQ(oxa::eInvalidArgument, service->GetInflatedIO(&source, nullptr));
}

TEST_F(CompressionService, ResultIsAReadOnlyStreamThatOwnsItsBytes) {
  oxa::IIO* io = nullptr;
  {
    Source source(Bytes("0123456789"));
    ASSERT_EQ(0, service->GetDeflatedIO(&source, &io));
  }
  std::uint64_t size = 0;
  ASSERT_EQ(0, io->GetSize(&size));
  std::uint32_t written = 9;
  EXPECT_EQ(oxa::eNotSupported, io->Write("x", 1, &written));
  EXPECT_EQ(oxa::eNotSupported, io->SetSize(1));
  EXPECT_EQ(0, io->Flush());

  struct Seek {
    std::uint32_t origin;
    std::int64_t offset;
    std::uint64_t expected;
  };
  const Seek seeks[] = {{0, 5, 5}, {1, 2, 7}, {0, -5, 0}, {1, -100, 0}, {2, 0, size}, {2, 10, size + 10},
                        {7, 3, 3}, {2, INT64_MAX, static_cast<std::uint64_t>(INT64_MAX)}};
  for (const Seek& s : seeks) {
    std::uint64_t position = 1234;
    EXPECT_EQ(0, io->Seek(s.origin, s.offset, &position));
    EXPECT_EQ(s.expected, position) << s.origin << " " << s.offset;
  }
  std::uint8_t buffer[4];
  std::uint32_t read = 9;
  EXPECT_EQ(0, io->Read(buffer, sizeof buffer, &read));
  EXPECT_EQ(0u, read);
  io->Seek(0, 0, nullptr);
  EXPECT_EQ(0, io->Read(buffer, sizeof buffer, &read));
  EXPECT_EQ(4u, read);
  EXPECT_EQ(0, std::memcmp(buffer, "UPDS", 4));

  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(oxa::eNoInterface, io->QueryInterface(0x12345678u, &other));
  EXPECT_EQ(nullptr, other);
  void* same = nullptr;
  ASSERT_EQ(0, io->QueryInterface(oxa::iid_of<oxa::IIO>, &same));
  EXPECT_EQ(static_cast<void*>(io), same);
  static_cast<oxa::IIO*>(same)->Release();
  EXPECT_EQ(0u, io->Release());
}

}  // namespace
}  // namespace storage::test
