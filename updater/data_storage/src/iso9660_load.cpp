// cIso9660::Load: the volume descriptors, the El Torito boot catalogue and the directory
// tree of an image.
#include <algorithm>
#include <ctime>
#include <unordered_set>
#include <vector>

#include "iso9660.h"
#include "iso9660_names.h"

namespace iso9660 {
namespace {

constexpr std::uint32_t kFirstDescriptorSector = 16;
constexpr std::uint32_t kMaxDescriptors = 8;
constexpr std::uint8_t kTypeBoot = 0;
constexpr std::uint8_t kTypePrimary = 1;
constexpr std::uint8_t kTypeSupplementary = 2;
constexpr std::uint8_t kTypeTerminator = 255;
constexpr std::uint32_t kRootRecordOffset = 156;
constexpr std::uint32_t kRootRecordLength = 34;
// Fixed part of a directory record before its name.
constexpr std::uint32_t kRecordHeader = 33;

using Decoder = std::string (*)(const std::uint8_t*, std::size_t);

// Reads one image into the tree of its image object.
class ImageReader {
 public:
  ImageReader(Cdimg& image, std::uint32_t& next_order)
      : image_(image), next_order_(next_order), image_bytes_(std::uint64_t{image.size_sectors} * kSectorSize) {}

  void Read() {
    ReadDescriptors();
    decoder_ = (image_.flags & Cdimg::kFlagJoliet) ? &DecodeJolietText : &DecodeIsoText;
    ReadDirectory(image_.root, 0);
    if ((image_.flags & Cdimg::kFlagJoliet) && (image_.flags & Cdimg::kFlagBoot)) AttachBootEntry();
  }

 private:
  // True when count bytes from sector extent lie inside the image.
  bool InsideImage(std::uint32_t extent, std::uint64_t count) const {
    return std::uint64_t{extent} * kSectorSize + count <= image_bytes_;
  }

  void ReadDescriptors() {
    if (image_.size_sectors < kFirstDescriptorSector) return;
    const std::uint32_t count = std::min(image_.size_sectors - kFirstDescriptorSector, kMaxDescriptors);
    std::vector<std::uint8_t> area(std::size_t{count} * kSectorSize);
    if (count != 0) image_.ReadSectors(kFirstDescriptorSector, area.data(), count * kSectorSize);

    std::uint32_t with_terminator = count;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* d = area.data() + std::size_t{i} * kSectorSize;
      if (d[6] != 1 || std::string_view(reinterpret_cast<const char*>(d + 1), 5) != "CD001") {
        throw InvalidFileFormatException();
      }
      if (d[0] == kTypeTerminator) {
        with_terminator = i + 1;
        break;
      }
    }

    bool primary_seen = false;
    bool joliet_seen = false;
    for (std::uint32_t i = 0; i < with_terminator; ++i) {
      const std::uint8_t* d = area.data() + std::size_t{i} * kSectorSize;
      const std::uint32_t sector = kFirstDescriptorSector + i;
      switch (d[0]) {
        case kTypeBoot:
          ReadBootRecord(d);
          break;
        case kTypePrimary:
          CheckBlockSize(d);
          if (!joliet_seen) {
            ReadVolumeInfo(d, &DecodeIsoText, image_.primary);
            ReadRootRecord(d, &DecodeIsoText);
          }
          image_.primary_sector = sector;
          primary_seen = true;
          break;
        case kTypeSupplementary:
          // The escape sequences are not examined: every supplementary descriptor is Joliet.
          CheckBlockSize(d);
          ReadVolumeInfo(d, &DecodeJolietText, image_.joliet);
          ReadRootRecord(d, &DecodeJolietText);
          image_.joliet_sector = sector;
          image_.flags |= Cdimg::kFlagJoliet;
          joliet_seen = true;
          break;
        case kTypeTerminator:
          if (!primary_seen && !joliet_seen) throw InvalidFileFormatException();
          return;
        default:
          break;
      }
    }
    throw InvalidFileFormatException();
  }

  static void CheckBlockSize(const std::uint8_t* d) {
    if (ReadLsb(d + 128, 2) != kSectorSize) throw InvalidFileFormatException();
  }

  static void ReadVolumeInfo(const std::uint8_t* d, Decoder decode, Cdimg::VolumeInfo& info) {
    info.system_id = decode(d + 8, 32);
    info.volume_id = decode(d + 40, 32);
    info.volume_set_id = decode(d + 190, 128);
    info.publisher_id = decode(d + 318, 128);
    info.preparer_id = decode(d + 446, 128);
    info.application_id = decode(d + 574, 128);
    info.copyright_file_id = decode(d + 702, 37);
    info.abstract_file_id = decode(d + 739, 37);
    info.bibliographic_file_id = decode(d + 776, 37);
  }

  void ReadRootRecord(const std::uint8_t* d, Decoder decode) {
    decoder_ = decode;
    if (!ParseRecord(d + kRootRecordOffset, kRootRecordLength, image_.root)) throw InvalidFileFormatException();
  }

  void ReadBootRecord(const std::uint8_t* d) {
    const std::uint32_t catalog_sector = ReadLsb(d + 71, 4);
    if (!InsideImage(catalog_sector, kSectorSize)) throw InvalidFileFormatException();
    std::vector<std::uint8_t> catalog(kSectorSize);
    image_.ReadSectors(catalog_sector, catalog.data(), kSectorSize);
    if (catalog[28] != 0xAA || catalog[29] != 0x55 || catalog[30] != 0x55 || catalog[31] != 0xAA) {
      throw InvalidFileFormatException();
    }
    auto boot = std::make_shared<Direc>();
    boot->extent = ReadLsb(catalog.data() + 40, 4);
    boot->size = ReadLsb(catalog.data() + 38, 2) * 512;
    if (!InsideImage(boot->extent, boot->size)) throw InvalidFileFormatException();
    image_.boot = std::move(boot);
    image_.boot_catalog_sector = catalog_sector;
    image_.flags |= Cdimg::kFlagBoot;
  }

  // Parses the record at r (limit bytes available) into entry; false when it does not fit.
  bool ParseRecord(const std::uint8_t* r, std::uint32_t limit, Direc& entry) {
    entry = Direc{};
    const std::uint32_t length = r[0];
    if (length > limit || length < kRecordHeader + 1) return false;
    const std::uint32_t name_length = r[32];
    if (name_length == 0 || kRecordHeader + name_length > length) return false;
    if (name_length == 1 && r[33] == 1) {
      entry.name = "..";
    } else if (name_length == 1 && r[33] == 0) {
      entry.name = ".";
    } else {
      entry.name = decoder_(r + kRecordHeader, name_length);
    }
    entry.extent = ReadLsb(r + 2, 4);
    entry.size = ReadLsb(r + 10, 4);
    entry.order = entry.extent;
    next_order_ = std::max(next_order_, entry.extent);

    std::tm date{};
    date.tm_year = r[18];
    date.tm_mon = r[19] - 1;
    date.tm_mday = r[20];
    date.tm_hour = r[21];
    date.tm_min = r[22];
    date.tm_sec = r[23];
    date.tm_isdst = 0;
    entry.modification_time = std::mktime(&date);
    if (r[25] & 0x02) entry.mode = kModeDirectory;
    return true;
  }

  void ReadDirectory(Direc& directory, int depth) {
    if (directory.size == 0) throw InvalidFileFormatException();
    // A directory outside the image, nested too deep, read before (a cycle or two records
    // sharing one directory), or more directory bytes in all than the image holds cannot
    // come from a sound image; each would otherwise loop or exhaust memory.
    if (!InsideImage(directory.extent, directory.size) || depth > cIso9660::kMaxDepth ||
        !read_extents_.insert(directory.extent).second) {
      throw InvalidFileFormatException();
    }
    directory_bytes_ += directory.size;
    if (directory_bytes_ > image_bytes_) throw InvalidFileFormatException();

    std::vector<std::uint8_t> data(directory.size);
    image_.ReadSectors(directory.extent, data.data(), directory.size);

    std::size_t pos = 0;
    while (pos < data.size()) {
      const std::uint32_t length = data[pos];
      if (length == 0) {
        pos = (pos / kSectorSize + 1) * kSectorSize;
        continue;
      }
      const std::uint32_t left = static_cast<std::uint32_t>(data.size() - pos);
      const std::uint8_t* r = data.data() + pos;
      const bool self_or_parent = left > kRecordHeader && r[32] == 1 && (r[33] == 0 || r[33] == 1);
      if (!self_or_parent) {
        auto child = std::make_unique<Direc>();
        if (ParseRecord(r, left, *child)) {
          // File data must lie inside the image: readers hand out extent * 2048 + size.
          if (!child->IsDirectory() && !InsideImage(child->extent, child->size)) throw InvalidFileFormatException();
          directory.children.push_back(std::move(child));
        }
      }
      pos += length;
    }
    if (directory.children.empty()) throw InvalidFileFormatException();

    for (auto& child : directory.children) {
      if (child->IsDirectory()) ReadDirectory(*child, depth + 1);
    }
  }

  // With Joliet names, the tree entry whose data is the boot image becomes the boot entry.
  void AttachBootEntry() {
    const std::uint32_t extent = image_.boot->extent;
    Direc* found = nullptr;
    std::vector<Direc*> pending{&image_.root};
    while (!pending.empty() && found == nullptr) {
      Direc* entry = pending.back();
      pending.pop_back();
      if (entry->extent == extent) {
        found = entry;
        break;
      }
      for (auto it = entry->children.rbegin(); it != entry->children.rend(); ++it) pending.push_back(it->get());
    }
    if (found == nullptr || found == image_.boot.get()) return;
    image_.boot_image_size = image_.boot->size;
    image_.boot = std::shared_ptr<Direc>(found, [](Direc*) {});
  }

  Cdimg& image_;
  std::uint32_t& next_order_;
  const std::uint64_t image_bytes_;
  Decoder decoder_ = &DecodeIsoText;
  std::unordered_set<std::uint32_t> read_extents_;
  std::uint64_t directory_bytes_ = 0;
};

}  // namespace

void cIso9660::Load(std::shared_ptr<Cdimg> image) {
  if (!image) throw BadArgumentException();
  const std::uint32_t size = image->GetFileSize();
  if (size % kSectorSize != 0) throw InvalidFileFormatException();

  m_nextOrder = 0;
  image_ = std::move(image);
  try {
    image_->size_sectors = size / kSectorSize;
    image_->root.mode = kModeDirectory;
    image_->root.modification_time = std::time(nullptr);
    if (size == 0) {
      image_->flags |= Cdimg::kFlagJoliet;
      return;
    }
    ImageReader(*image_, m_nextOrder).Read();
  } catch (...) {
    image_.reset();
    throw;
  }
}

}  // namespace iso9660
