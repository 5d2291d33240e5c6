// Disk descriptions passed between processes by the disk interfaces' proxies.
#pragma once

#include <cstdint>

namespace oxa {

// The sector range of a partition.
struct DiskPartitionLocation {
  static constexpr std::uint32_t kSerId = 0xb2a50d78u;
  std::int64_t FirstSector;
  std::int64_t LastSector;
};

struct LogicalDriveInfo {
  static constexpr std::uint32_t kSerId = 0xe29cd1ebu;
  std::int32_t DeviceType;
  std::int32_t SerialNumber;
  std::int32_t FileSystemType;
  std::int32_t Clusters;
  std::int32_t BytesPerCluster;
  bool Bootable;
  bool Removable;
};

struct PhysicalDiskGeometry {
  static constexpr std::uint32_t kSerId = 0xa263242du;
  std::int64_t Cylinders;
  std::int32_t TracksPerCylinder;
  std::int32_t SectorsPerTrack;
  std::int32_t BytesPerSector;
};

}  // namespace oxa
