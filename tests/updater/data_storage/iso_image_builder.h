// Builds small ISO 9660 images byte by byte: volume descriptors, directory areas with
// their records, an El Torito boot record and catalogue.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace iso9660::testing {

struct Record {
  std::string name;  // raw name bytes as stored (ISO bytes, or UCS-2 big-endian for Joliet)
  std::uint32_t extent = 0;
  std::uint32_t size = 0;
  bool directory = false;
  std::uint8_t date[7] = {112, 3, 4, 5, 6, 7, 0};
};

inline std::string Ucs2Be(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += {'\0', c};
  return out;
}

inline void PutBoth32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    p[7 - i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

inline std::vector<std::uint8_t> EncodeRecord(const Record& r) {
  std::size_t length = 33 + r.name.size();
  length += length % 2;
  std::vector<std::uint8_t> out(length, 0);
  out[0] = static_cast<std::uint8_t>(length);
  PutBoth32(&out[2], r.extent);
  PutBoth32(&out[10], r.size);
  std::memcpy(&out[18], r.date, 7);
  out[25] = r.directory ? 0x02 : 0x00;
  out[28] = 1;
  out[32] = static_cast<std::uint8_t>(r.name.size());
  std::memcpy(&out[33], r.name.data(), r.name.size());
  return out;
}

class ImageBuilder {
 public:
  explicit ImageBuilder(std::uint32_t sectors) : bytes_(std::size_t{sectors} * 2048, 0) {}

  std::uint8_t* Sector(std::uint32_t s) { return bytes_.data() + std::size_t{s} * 2048; }

  // A primary (type 1) or supplementary (type 2) descriptor with its root record.
  void Descriptor(std::uint32_t sector, std::uint8_t type, std::uint32_t root_extent, std::uint32_t root_size,
                  const std::string& volume_id = "VOLUME", std::uint16_t block_size = 2048) {
    std::uint8_t* d = Header(sector, type);
    std::memcpy(d + 40, volume_id.data(), volume_id.size());
    std::memset(d + 40 + volume_id.size(), type == 2 ? 0 : ' ', 32 - volume_id.size());
    d[128] = static_cast<std::uint8_t>(block_size);
    d[129] = static_cast<std::uint8_t>(block_size >> 8);
    Record root{std::string(1, '\0'), root_extent, root_size, true};
    const auto rec = EncodeRecord(root);
    std::memcpy(d + 156, rec.data(), 34);
  }
  void Terminator(std::uint32_t sector) { Header(sector, 255); }

  // An El Torito boot record pointing at a catalogue whose initial entry loads count
  // 512-byte sectors from load_sector.
  void Boot(std::uint32_t sector, std::uint32_t catalog_sector, std::uint32_t load_sector, std::uint16_t count,
            bool valid_key = true) {
    std::uint8_t* d = Header(sector, 0);
    for (int i = 0; i < 4; ++i) d[71 + i] = static_cast<std::uint8_t>(catalog_sector >> (8 * i));
    std::uint8_t* c = Sector(catalog_sector);
    c[0] = 1;
    c[28] = 0xAA;
    c[29] = 0x55;
    c[30] = valid_key ? 0x55 : 0x00;
    c[31] = 0xAA;
    c[32] = 0x88;
    c[38] = static_cast<std::uint8_t>(count);
    c[39] = static_cast<std::uint8_t>(count >> 8);
    for (int i = 0; i < 4; ++i) c[40 + i] = static_cast<std::uint8_t>(load_sector >> (8 * i));
  }

  // A directory area at sector holding the self and parent records and then records.
  // Returns its size in bytes (records never cross a sector boundary).
  std::uint32_t Directory(std::uint32_t sector, std::uint32_t parent, const std::vector<Record>& records) {
    std::vector<std::vector<std::uint8_t>> all;
    all.push_back(EncodeRecord({std::string(1, '\0'), sector, 0, true}));
    all.push_back(EncodeRecord({std::string(1, '\1'), parent, 0, true}));
    for (const auto& r : records) all.push_back(EncodeRecord(r));
    std::memset(Sector(sector), 0, 2048);
    std::size_t pos = 0;
    for (const auto& rec : all) {
      if (pos % 2048 + rec.size() > 2048) pos = (pos / 2048 + 1) * 2048;
      std::memcpy(Sector(sector) + pos, rec.data(), rec.size());
      pos += rec.size();
    }
    const std::uint32_t size = static_cast<std::uint32_t>((pos + 2047) / 2048 * 2048);
    // The self record carries the directory's size.
    PutBoth32(Sector(sector) + 10, size);
    return size;
  }

  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::uint8_t* Header(std::uint32_t sector, std::uint8_t type) {
    std::uint8_t* d = Sector(sector);
    d[0] = type;
    std::memcpy(d + 1, "CD001", 5);
    d[6] = 1;
    return d;
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace iso9660::testing
