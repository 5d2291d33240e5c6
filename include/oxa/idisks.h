// Disk-access interfaces: enumeration and opening of physical disks, logical drives and
// partitions. Their implementations live outside the framework core; the core carries
// their proxies and stubs so that another process can use them.
#pragma once

#include <cstdint>

#include "oxa/disk_structures.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"

namespace oxa {

class IDiskPartition;

class IDiskPartitionsEnumerator : public IObject {
 public:
  OXA_INTERFACE_ID(0x9215f5ecu);
  virtual result_t Reset() = 0;
  virtual result_t GetNext(IDiskPartition** item) = 0;
  virtual result_t GetCurrent(IDiskPartition** item) = 0;

 protected:
  ~IDiskPartitionsEnumerator() = default;
};

class IPhysicalDisk : public IObject {
 public:
  OXA_INTERFACE_ID(0x9890be5du);
  // The property's selector goes in, its value comes back in the same argument.
  virtual result_t GetUInt32Property(std::uint32_t& value) = 0;
  virtual result_t GetStringProperty(string16_t& value) = 0;
  virtual result_t GetGeometry(PhysicalDiskGeometry& geometry) = 0;
  virtual result_t GetBooleanProperty(bool& value) = 0;
  virtual result_t GetPartitions(IDiskPartitionsEnumerator** partitions) = 0;

 protected:
  ~IPhysicalDisk() = default;
};

class ILogicalDrive : public IObject {
 public:
  OXA_INTERFACE_ID(0xbccf76d2u);
  virtual result_t GetStringListProperty(types::vector_t<string16_t>& values) = 0;
  virtual result_t GetInfo(LogicalDriveInfo& info) = 0;
  virtual result_t GetPhysicalDisk(IPhysicalDisk** disk) = 0;

 protected:
  ~ILogicalDrive() = default;
};

class IDiskPartition : public IObject {
 public:
  OXA_INTERFACE_ID(0xc37cf79au);
  virtual result_t GetUInt32Property(std::uint32_t& value) = 0;
  virtual result_t GetLogicalDrive(ILogicalDrive** drive) = 0;
  virtual result_t GetLocation(DiskPartitionLocation& location) = 0;
  virtual result_t GetPartitions(IDiskPartitionsEnumerator** partitions) = 0;

 protected:
  ~IDiskPartition() = default;
};

class IPhysicalDisksEnumerator : public IObject {
 public:
  OXA_INTERFACE_ID(0xac667d1au);
  virtual result_t Reset() = 0;
  virtual result_t GetNext(IPhysicalDisk** item) = 0;
  virtual result_t GetCurrent(IPhysicalDisk** item) = 0;

 protected:
  ~IPhysicalDisksEnumerator() = default;
};

class ILogicalDrivesEnumerator : public IObject {
 public:
  OXA_INTERFACE_ID(0xf3c0101du);
  virtual result_t Reset() = 0;
  virtual result_t GetNext(ILogicalDrive** item) = 0;
  virtual result_t GetCurrent(ILogicalDrive** item) = 0;

 protected:
  ~ILogicalDrivesEnumerator() = default;
};

class IDisksFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0xba90afadu);
  virtual result_t EnumerateLogicalDrives(ILogicalDrivesEnumerator** drives) = 0;
  virtual result_t EnumeratePhysicalDisks(IPhysicalDisksEnumerator** disks) = 0;
  virtual result_t OpenLogicalDrive(const string16_t& name, ILogicalDrive** drive) = 0;
  virtual result_t OpenPhysicalDisk(const string16_t& name, IPhysicalDisk** disk) = 0;

 protected:
  ~IDisksFactory() = default;
};

}  // namespace oxa
