// cIso9660::Save: writes the tree into its image object in place.
#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "host_file.h"
#include "iso9660.h"
#include "iso9660_names.h"
#include "oxa/rtl/exception.h"

namespace iso9660 {
namespace {

constexpr oxa::result_t kMoreThan = static_cast<oxa::result_t>(0x80000065);
constexpr std::uint32_t kSourcePiece = 65536;
constexpr std::uint32_t kDiskPiece = 8192;
constexpr std::uint32_t kPaddingSectors = 150;
constexpr std::uint8_t kRecordFlagDirectory = 0x02;

[[noreturn]] void Fail(oxa::result_t code, const char16_t* text) {
  throw oxa::SystemException(__FILE__, __LINE__, code, text);
}

enum class NameSpace { kIso, kJoliet };

// The bytes of the entry's name in the name space.
std::string NameForm(const Direc& entry, NameSpace ns) {
  if (ns == NameSpace::kIso) return IsoNameForm(entry.name);
  const std::u16string units = JolietNameForm(entry.name);
  std::string bytes(units.size() * 2, '\0');
  std::memcpy(bytes.data(), units.data(), bytes.size());
  return bytes;
}

std::uint32_t RecordLength(std::size_t name_length) {
  const std::size_t length = 33 + name_length + (name_length % 2 == 0 ? 1 : 0);
  if (length >= 256) Fail(kMoreThan, u"Direc name error");
  return static_cast<std::uint32_t>(length);
}

void Sort(Direc& directory, NameSpace ns) {
  auto order = ns == NameSpace::kIso ? &IsoOrder : &NameOrder;
  std::stable_sort(directory.children.begin(), directory.children.end(),
                   [order](const std::unique_ptr<Direc>& a, const std::unique_ptr<Direc>& b) {
                     return order(a->name, b->name) < 0;
                   });
  for (auto& child : directory.children) {
    if (child->IsDirectory()) Sort(*child, ns);
  }
}

struct PathRecord {
  const Direc* directory;
  std::string name;  // the single byte 00 for the root
  std::uint16_t parent;
};

// Path-table records, breadth first; directory numbers start at 1 for the root.
std::vector<PathRecord> PathTable(const Direc& root, NameSpace ns, std::uint32_t* size) {
  std::vector<PathRecord> records{{&root, std::string(1, '\0'), 1}};
  std::deque<std::pair<const Direc*, std::uint16_t>> queue{{&root, 1}};
  while (!queue.empty()) {
    const auto [directory, number] = queue.front();
    queue.pop_front();
    for (const auto& child : directory->children) {
      if (!child->IsDirectory()) continue;
      std::string name = NameForm(*child, ns);
      if (name.size() >= 256) Fail(kMoreThan, u"Direc name error");
      records.push_back({child.get(), std::move(name), number});
      queue.emplace_back(child.get(), static_cast<std::uint16_t>(records.size()));
    }
  }
  *size = 0;
  for (const auto& r : records) *size += 8 + static_cast<std::uint32_t>(r.name.size() + r.name.size() % 2);
  return records;
}

// Gives each directory its extent and size in the area from first on, depth first;
// returns the area's sectors.
std::uint32_t LayoutDirectories(Direc& directory, NameSpace ns, std::uint32_t first) {
  std::uint32_t pos = 0;
  auto add = [&pos](std::uint32_t length) {
    if (pos % kSectorSize + length > kSectorSize) pos = (pos / kSectorSize + 1) * kSectorSize;
    pos += length;
  };
  add(34);
  add(34);
  for (const auto& child : directory.children) add(RecordLength(NameForm(*child, ns).size()));
  const std::uint32_t sectors = SectorsOf(pos);
  directory.extent = first;
  directory.size = sectors * kSectorSize;
  std::uint32_t total = sectors;
  for (auto& child : directory.children) {
    if (child->IsDirectory()) total += LayoutDirectories(*child, ns, first + total);
  }
  return total;
}

void WriteRecord(Cdimg& image, std::uint32_t extent, std::uint32_t size, std::int64_t time, std::uint8_t flags,
                 const std::string& name) {
  const std::uint32_t length = RecordLength(name.size());
  if (image.Tell() % kSectorSize + length > kSectorSize) image.PadToSector();
  image.WriteByte(static_cast<std::uint8_t>(length));
  image.WriteByte(0);
  image.WriteBoth(extent, 4);
  image.WriteBoth(size, 4);
  image.WriteRecordDate(time);
  image.WriteByte(flags);
  image.WriteByte(0);
  image.WriteByte(0);
  image.WriteBoth(1, 2);
  image.WriteByte(static_cast<std::uint8_t>(name.size()));
  image.Write(name.data(), static_cast<std::uint32_t>(name.size()));
  if (name.size() % 2 == 0) image.WriteByte(0);
}

void WriteDirectories(Cdimg& image, const Direc& directory, const Direc* parent, NameSpace ns, std::int64_t now) {
  WriteRecord(image, directory.extent, directory.size, directory.modification_time, kRecordFlagDirectory,
              std::string(1, '\0'));
  if (parent != nullptr) {
    WriteRecord(image, parent->extent, parent->size, parent->modification_time, kRecordFlagDirectory,
                std::string(1, '\1'));
  } else {
    WriteRecord(image, 0, 0, now, kRecordFlagDirectory, std::string(1, '\1'));
  }
  for (const auto& child : directory.children) {
    WriteRecord(image, child->extent, child->size, child->modification_time,
                child->IsDirectory() ? kRecordFlagDirectory : 0, NameForm(*child, ns));
  }
  image.PadToSector();
  for (const auto& child : directory.children) {
    if (child->IsDirectory()) WriteDirectories(image, *child, &directory, ns, now);
  }
}

void WritePathTable(Cdimg& image, const std::vector<PathRecord>& records, std::uint32_t sector, bool big_endian) {
  image.BeginBuffered(sector);
  for (const auto& r : records) {
    image.WriteByte(static_cast<std::uint8_t>(r.name.size()));
    image.WriteByte(0);
    if (big_endian) {
      image.WriteMsb(r.directory->extent, 4);
      image.WriteMsb(r.parent, 2);
    } else {
      image.WriteLsb(r.directory->extent, 4);
      image.WriteLsb(r.parent, 2);
    }
    image.Write(r.name.data(), static_cast<std::uint32_t>(r.name.size()));
    if (r.name.size() % 2 != 0) image.WriteByte(0);
  }
  image.EndBuffered();
}

void WriteDescriptor(Cdimg& image, std::uint8_t type, const Cdimg::VolumeInfo& info, std::int64_t now) {
  const bool joliet = type == 2;
  auto text = [&](const std::string& value, std::uint32_t width) {
    if (joliet) {
      image.WriteUcs2Text(value.c_str(), width);
    } else {
      image.WriteUpperText(value.c_str(), width);
    }
  };
  image.WriteByte(type);
  image.WriteText("CD001", 5);
  image.WriteByte(1);
  image.WriteByte(0);
  text(info.system_id, 32);
  text(info.volume_id, 32);
  image.WriteFill(0, 8);
  image.WriteBoth(info.volume_space_size, 4);
  if (joliet) {
    const std::uint8_t escape[] = {0x25, 0x2F, 0x43};
    image.Write(escape, 3);
    image.WriteFill(0, 29);
  } else {
    image.WriteFill(0, 32);
  }
  image.WriteBoth(1, 2);
  image.WriteBoth(1, 2);
  image.WriteBoth(kSectorSize, 2);
  image.WriteBoth(info.path_table_size, 4);
  image.WriteLsb(info.path_table_le_sector, 4);
  image.WriteLsb(0, 4);
  image.WriteMsb(info.path_table_be_sector, 4);
  image.WriteMsb(0, 4);
  WriteRecord(image, info.root.extent, info.root.size, info.root.modification_time, kRecordFlagDirectory,
              std::string(1, '\0'));
  text(info.volume_set_id, 128);
  text(info.publisher_id, 128);
  text(info.preparer_id, 128);
  text(info.application_id, 128);
  text("", 37);
  text("", 37);
  text("", 37);
  image.WriteVolumeDate(now);
  image.WriteVolumeDate(now);
  image.WriteVolumeDate(0);
  image.WriteVolumeDate(0);
  image.WriteByte(1);
  image.PadToSector();
}

void WriteHeader(Cdimg& image, std::uint8_t type) {
  image.WriteByte(type);
  image.WriteText("CD001", 5);
  image.WriteByte(1);
}

std::uint8_t MediaType(std::uint32_t size) {
  switch (size) {
    case 1228800: return 1;
    case 1474560: return 2;
    case 2949120: return 3;
    default: return 0;
  }
}

// Counts written sectors and reports 0 to 97 percent of the data.
class Progress {
 public:
  Progress(cIso9660& owner, std::uint32_t end) : owner_(owner), end_(end) {}
  void Add(std::uint32_t sectors) {
    done_ += sectors;
    const std::uint32_t percent =
        end_ == 0 ? 97u : static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{done_} * 97 / end_, 97));
    if (percent != last_) {
      last_ = percent;
      owner_.OnProgress(static_cast<int>(percent));
    }
  }

 private:
  cIso9660& owner_;
  std::uint32_t end_;
  std::uint32_t done_ = 0;
  std::uint32_t last_ = 0;
};

void MoveData(Cdimg& image, Direc& file, Progress& progress) {
  const std::uint32_t n = SectorsOf(file.size);
  std::uint8_t sector[kSectorSize];
  auto copy = [&](std::uint32_t i) {
    image.ReadSectors(file.extent + i, sector, kSectorSize);
    image.SeekSector(file.new_extent + i);
    image.Write(sector, kSectorSize);
    progress.Add(1);
  };
  if (file.extent > file.new_extent) {
    for (std::uint32_t i = 0; i < n; ++i) copy(i);
  } else {
    for (std::uint32_t i = n; i > 0; --i) copy(i - 1);
  }
  file.extent = file.new_extent;
}

// New data never runs past the sectors reserved for the file: a source or disk file that
// has grown since it was added would otherwise overwrite the next file's data.
void WriteNewData(Cdimg& image, Direc& file, Progress& progress) {
  image.SeekSector(file.new_extent);
  std::uint32_t left = file.size;
  if (file.source) {
    oxa::result_t rc = file.source->Seek(oxa::IIO::kSeekBegin, 0, nullptr);
    if (rc < 0) Fail(rc, u"Seek to begin for original file failed");
    std::vector<std::uint8_t> piece(kSourcePiece);
    while (left > 0) {
      std::uint32_t got = 0;
      rc = file.source->Read(piece.data(), std::min(left, kSourcePiece), &got);
      if (rc < 0) Fail(rc, u"Error reading original file");
      if (got == 0) break;
      got = std::min(got, left);
      image.Write(piece.data(), got);
      left -= got;
    }
    file.source = nullptr;
  } else if (!file.data.empty()) {
    image.Write(file.data.data(), file.size);
    std::vector<std::uint8_t>().swap(file.data);
  } else {
    std::FILE* disk = OpenHostFile(file.source_path, O_RDONLY, 0, "r");
    try {
      std::vector<std::uint8_t> piece(kDiskPiece);
      while (left > 0) {
        const std::size_t got = std::fread(piece.data(), 1, std::min(left, kDiskPiece), disk);
        if (got == 0) break;
        image.Write(piece.data(), static_cast<std::uint32_t>(got));
        left -= static_cast<std::uint32_t>(got);
        progress.Add(SectorsOf(static_cast<std::uint32_t>(got)));
      }
    } catch (...) {
      std::fclose(disk);
      throw;
    }
    std::fclose(disk);
  }
  image.PadToSector();
  file.extent = file.new_extent;
}

void WriteFile(Cdimg& image, Direc& file, Progress& progress) {
  if (file.size == 0) {
    file.extent = file.new_extent;
    return;
  }
  if (file.extent != 0 && file.extent != file.new_extent) {
    MoveData(image, file, progress);
    return;
  }
  if (file.extent == 0) WriteNewData(image, file, progress);
  progress.Add(SectorsOf(file.size));
}

}  // namespace

void cIso9660::Save() {
  Cdimg& image = *image_;
  const std::int64_t now = std::time(nullptr);
  const bool joliet = (image.flags & Cdimg::kFlagJoliet) != 0;
  const bool boot = (image.flags & Cdimg::kFlagBoot) != 0 && image.boot != nullptr;
  Direc& root = image.root;

  // Sizes first: a name too long for its record raises before the image is touched.
  std::uint32_t joliet_table = 0;
  std::uint32_t joliet_sectors = 0;
  if (joliet) {
    Sort(root, NameSpace::kJoliet);
    PathTable(root, NameSpace::kJoliet, &joliet_table);
    joliet_sectors = LayoutDirectories(root, NameSpace::kJoliet, 0);
  }
  Sort(root, NameSpace::kIso);
  std::uint32_t iso_table = 0;
  PathTable(root, NameSpace::kIso, &iso_table);
  const std::uint32_t iso_sectors = LayoutDirectories(root, NameSpace::kIso, 0);

  // Metadata layout.
  std::uint32_t next = 17;
  if (boot) ++next;  // the boot record
  const std::uint32_t joliet_sector = next;
  if (joliet) ++next;
  ++next;  // the terminator
  if (boot) image.boot_catalog_sector = next++;
  image.primary.path_table_size = iso_table;
  image.primary.path_table_le_sector = next;
  next += SectorsOf(iso_table);
  image.primary.path_table_be_sector = next;
  next += SectorsOf(iso_table);
  if (joliet) {
    image.joliet.path_table_size = joliet_table;
    image.joliet.path_table_le_sector = next;
    next += SectorsOf(joliet_table);
    image.joliet.path_table_be_sector = next;
    next += SectorsOf(joliet_table);
  }
  const std::uint32_t iso_area = next;
  next += iso_sectors;
  const std::uint32_t joliet_area = next;
  next += joliet_sectors;
  image.first_file_sector = next;
  image.primary_sector = 16;
  if (joliet) image.joliet_sector = joliet_sector;

  // The file list: a separate boot entry first, then the tree's files by order number.
  std::vector<Direc*> files;
  if (boot && image.boot->name.empty() && !image.boot->IsDirectory()) files.push_back(image.boot.get());
  std::vector<Direc*> tree_files;
  std::vector<Direc*> pending{&root};
  while (!pending.empty()) {
    Direc* entry = pending.back();
    pending.pop_back();
    for (auto it = entry->children.rbegin(); it != entry->children.rend(); ++it) {
      if ((*it)->IsDirectory()) pending.push_back(it->get());
    }
    for (auto& child : entry->children) {
      if (!child->IsDirectory()) tree_files.push_back(child.get());
    }
  }
  // Among equal order numbers, data already in the image goes first: an entry added after
  // loading takes the highest extent read as its number, and placing it before the file
  // stored last would overwrite that file's data before it moves.
  std::stable_sort(tree_files.begin(), tree_files.end(), [](const Direc* a, const Direc* b) {
    if (a->order != b->order) return a->order < b->order;
    return a->extent != 0 && b->extent == 0;
  });
  files.insert(files.end(), tree_files.begin(), tree_files.end());
  // Positions are 32-bit: a layout that would reach 4 GiB (an image whose entries share
  // data, or too much added) fails here, before anything is written.
  std::uint64_t layout_end = next;
  for (const Direc* file : files) layout_end += SectorsOf(file->size);
  if ((options_ & kOptionPadding) != 0) layout_end += kPaddingSectors;
  if (layout_end * kSectorSize > 0xFFFFFFFFull) Fail(kMoreThan, u"Image too large");
  for (Direc* file : files) {
    file->new_extent = next;
    next += SectorsOf(file->size);
  }
  const std::uint32_t end = next;

  // File data, in an order that moves nothing over data not yet moved.
  Progress progress(*this, end);
  std::size_t first_in_order = 0;
  while (first_in_order < files.size() && files[first_in_order]->extent != 0 &&
         files[first_in_order]->extent < files[first_in_order]->new_extent) {
    ++first_in_order;
  }
  for (std::size_t i = first_in_order; i > 0; --i) WriteFile(image, *files[i - 1], progress);
  for (std::size_t i = first_in_order; i < files.size(); ++i) WriteFile(image, *files[i], progress);

  std::uint32_t total = end;
  if (options_ & kOptionPadding) {
    image.SeekSector(end);
    image.WriteFill(0, kPaddingSectors * kSectorSize);
    total += kPaddingSectors;
  }
  image.SetSize(total * kSectorSize);
  image.size_sectors = total;
  image.primary.volume_space_size = total;
  image.joliet.volume_space_size = total;

  // Directories and path tables of each name space.
  auto write_name_space = [&](NameSpace ns, std::uint32_t area, Cdimg::VolumeInfo& info) {
    LayoutDirectories(root, ns, area);
    info.root.extent = root.extent;
    info.root.size = root.size;
    image.BeginBuffered(area);
    WriteDirectories(image, root, nullptr, ns, now);
    image.EndBuffered();
    std::uint32_t size = 0;
    const auto records = PathTable(root, ns, &size);
    WritePathTable(image, records, info.path_table_le_sector, false);
    WritePathTable(image, records, info.path_table_be_sector, true);
  };
  write_name_space(NameSpace::kIso, iso_area, image.primary);
  OnProgress(98);
  if (joliet) {
    Sort(root, NameSpace::kJoliet);
    write_name_space(NameSpace::kJoliet, joliet_area, image.joliet);
  }
  OnProgress(99);

  // Descriptors and the boot catalogue.
  image.BeginBuffered(16);
  WriteDescriptor(image, 1, image.primary, now);
  if (boot) {
    WriteHeader(image, 0);
    image.WriteText("EL TORITO SPECIFICATION", 23);
    image.WriteFill(0, 41);
    image.WriteLsb(image.boot_catalog_sector, 4);
    image.PadToSector();
  }
  if (joliet) WriteDescriptor(image, 2, image.joliet, now);
  WriteHeader(image, 255);
  image.PadToSector();
  image.EndBuffered();
  if (boot) {
    const std::uint32_t boot_size = image.boot_image_size != 0 ? image.boot_image_size : image.boot->size;
    image.BeginBuffered(image.boot_catalog_sector);
    image.WriteByte(1);
    image.WriteFill(0, 27);
    const std::uint8_t key[] = {0xAA, 0x55, 0x55, 0xAA, 0x88};
    image.Write(key, 5);
    image.WriteByte(MediaType(boot_size));
    image.WriteFill(0, 4);
    image.WriteLsb((SectorsOf(boot_size) * 4) & 0xFFFF, 2);
    image.WriteLsb(image.boot->extent, 4);
    image.PadToSector();
    image.EndBuffered();
    if (options_ & kOptionBootInfoTable) {
      image.Seek(image.boot->extent * kSectorSize + 12);
      image.WriteLsb(image.boot->extent, 4);
    }
  }
  OnProgress(100);
  image.Flush();
}

}  // namespace iso9660
