// Loads an ISO 9660 image through the image model, walks what it read and saves it back. The input is
// the image from sector 16 on (the volume descriptors): sixteen zero sectors of system
// area go before it and zero bytes pad it to whole sectors, so every input reaches the
// descriptor checks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "iso9660.h"
#include "iso9660_exceptions.h"
#include "memory_cdimg.h"
#include "oxa/rtl/exception.h"

namespace {

void Walk(iso9660::cIso9660& iso, const std::string& path, int depth) {
  char name[256];
  std::uint32_t size = 0;
  for (bool directories : {false, true}) {
    auto* handle = iso.FindFirst(path.c_str(), directories, name, sizeof name, &size);
    if (handle == nullptr) continue;
    do {
      const std::string child = path.empty() ? name : path + "/" + name;
      std::uint32_t offset = 0;
      if (iso.Exists(child.c_str())) iso.GetFileLocation(child.c_str(), &size, &offset);
      if (directories && depth < 8) Walk(iso, child, depth + 1);
    } while (iso.FindNext(handle, name, sizeof name, &size));
    iso.FindClose(handle);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<std::uint8_t> bytes(16 * 2048, 0);
  bytes.insert(bytes.end(), data, data + size);
  bytes.resize((bytes.size() + 2047) / 2048 * 2048, 0);
  auto image = std::make_shared<iso9660::testing::MemoryCdimg>(std::move(bytes));
  iso9660::cIso9660 iso;
  try {
    iso.Load(image);
  } catch (const iso9660::InvalidFileFormatException&) {
    return 0;
  } catch (const iso9660::IOException&) {
    return 0;
  }
  Walk(iso, "", 0);
  std::uint32_t sectors = 0;
  iso.CountFiles(&sectors);
  iso.ReadAllFiles();
  // Writing back what was read: names too long for a record or a layout past 4 GiB are
  // refused with the framework's exception; a record of data at sector 0 counts as data not
  // in the image, which has no disk file to come from.
  try {
    iso.Save();
  } catch (const oxa::SystemException&) {
  } catch (const iso9660::IOException&) {
  }
  return 0;
}
