#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cdimg_oxa_file.h"
#include "iso9660.h"
#include "oxa/rtl/object.h"
#include "read_io.h"

namespace storage {
namespace {

class DiskStorage : public detail::IIsoImageOwner, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IObject>;
  iso9660::cIso9660& IsoImage() noexcept override { return iso; }
  iso9660::cIso9660 iso;
};

// Readers of different files of one image file, each on its own thread, must each get
// their own file's bytes: the seek and the read of one positioned read stay together.
TEST(IsoParallelRead, ReadersOfOneImageFileDoNotMixTheirData) {
  char pattern[] = "/tmp/iso_parallel_read_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::u16string path16 = [&] {
    const std::string path = folder + "/image.iso";
    return std::u16string(path.begin(), path.end());
  }();

  constexpr int kFiles = 4;
  constexpr std::uint32_t kFileSize = 64 * 1024;
  oxa::objptr_t<oxa::Object<DiskStorage, oxa::SimpleObjectFactory>> storage;
  ASSERT_EQ(oxa::CreateObject(nullptr, storage), 0);
  {
    auto file = std::make_shared<CdimgOxaFile>();
    file->Open(oxa::string16_t(path16.c_str()), CdimgOxaFile::kAccessReadWrite, true, false);
    storage->iso.Load(file);
    for (int i = 0; i < kFiles; ++i) {
      const std::string content(kFileSize, static_cast<char>('a' + i));
      const std::string name = "f" + std::to_string(i);
      ASSERT_NE(storage->iso.AddFileFromMemory(name.c_str(), content.data(), kFileSize, i), nullptr);
    }
    storage->iso.Save();
  }

  std::vector<int> bad(kFiles, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kFiles; ++i) {
    std::uint32_t size = 0, offset = 0;
    storage->iso.GetFileLocation(("f" + std::to_string(i)).c_str(), &size, &offset);
    oxa::objptr_t<oxa::Object<ReadIO, oxa::SimpleObjectFactory>> io;
    ASSERT_EQ(oxa::CreateObject(nullptr, io), 0);
    ASSERT_EQ(io->Init(offset, offset + size, storage.get()), 0);
    threads.emplace_back([io, i, &bad] {
      const char expected = static_cast<char>('a' + i);
      for (int round = 0; round < 20; ++round) {
        io->Seek(oxa::IIO::kSeekBegin, 0, nullptr);
        char buffer[512];
        std::uint32_t n = 0;
        while (io->Read(buffer, sizeof buffer, &n) == 0 && n != 0) {
          for (std::uint32_t k = 0; k < n; ++k) bad[i] += buffer[k] != expected;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < kFiles; ++i) EXPECT_EQ(bad[i], 0) << "file " << i;
  std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
}  // namespace storage
