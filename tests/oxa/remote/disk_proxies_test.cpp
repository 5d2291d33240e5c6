// The disk-access interfaces across an in-process link: opening and enumerating disks,
// drives and partitions, their properties and structures in-out, related objects as
// handles, and the method numbers beyond each table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk_proxies.h"
#include "loopback_link.h"
#include "shapes_interface.h"

namespace {

using namespace oxa;
using namespace oxa::remoting;
using namespace oxa::remote_test;
using shapes::Narrow;
using shapes::Wide;

class FakePartitions : public oxa::test::Counted<IDiskPartitionsEnumerator> {
 public:
  result_t Reset() override {
    ++resets;
    return sOk;
  }
  result_t GetNext(IDiskPartition** item) override {
    *item = nullptr;  // no partitions
    return sFalse;
  }
  result_t GetCurrent(IDiskPartition** item) override {
    *item = nullptr;
    return eInvalidState;
  }
  int resets = 0;
};

class FakeDisk : public oxa::test::Counted<IPhysicalDisk> {
 public:
  result_t GetUInt32Property(std::uint32_t& value) override {
    value = value * 2 + 1;
    return sOk;
  }
  result_t GetStringProperty(string16_t& value) override {
    value.append(u"-model", 6);
    return sOk;
  }
  result_t GetGeometry(PhysicalDiskGeometry& g) override {
    seenCylinders = g.Cylinders;
    g = {0x123456789ll, 255, 63, 512};
    return result;
  }
  result_t GetBooleanProperty(bool& value) override {
    value = !value;
    return sOk;
  }
  result_t GetPartitions(IDiskPartitionsEnumerator** out) override {
    partitions.AddRef();
    *out = &partitions;
    return sOk;
  }
  FakePartitions partitions;
  std::int64_t seenCylinders = 0;
  result_t result = sOk;
};

class FakeDrive : public oxa::test::Counted<ILogicalDrive> {
 public:
  result_t GetStringListProperty(types::vector_t<string16_t>& values) override {
    values.push_back(Wide("C:"));
    return sOk;
  }
  result_t GetInfo(LogicalDriveInfo& info) override {
    info.Clusters += 10;
    info.Removable = true;
    return sOk;
  }
  result_t GetPhysicalDisk(IPhysicalDisk** out) override {
    *out = disk;
    if (disk) disk->AddRef();
    return sOk;
  }
  IPhysicalDisk* disk = nullptr;
};

class FakePartition : public oxa::test::Counted<IDiskPartition> {
 public:
  result_t GetUInt32Property(std::uint32_t& value) override {
    value += 100;
    return sOk;
  }
  result_t GetLogicalDrive(ILogicalDrive** out) override {
    *out = nullptr;
    return eNotFound;
  }
  result_t GetLocation(DiskPartitionLocation& location) override {
    location = {2048, location.FirstSector + 4096};
    return sOk;
  }
  result_t GetPartitions(IDiskPartitionsEnumerator** out) override {
    *out = nullptr;
    return sOk;
  }
};

class FakeFactory : public oxa::test::Counted<IDisksFactory> {
 public:
  result_t EnumerateLogicalDrives(ILogicalDrivesEnumerator** out) override {
    *out = nullptr;
    return eNotImplemented;
  }
  result_t EnumeratePhysicalDisks(IPhysicalDisksEnumerator** out) override {
    *out = nullptr;
    return eNotImplemented;
  }
  result_t OpenLogicalDrive(const string16_t& name, ILogicalDrive** out) override {
    opened.push_back(Narrow(name));
    drive.AddRef();
    *out = &drive;
    return sOk;
  }
  result_t OpenPhysicalDisk(const string16_t& name, IPhysicalDisk** out) override {
    opened.push_back(Narrow(name));
    disk.AddRef();
    *out = &disk;
    return sOk;
  }
  std::vector<std::string> opened;
  FakeDisk disk;
  FakeDrive drive;
};

const std::initializer_list<const PSCreatorTable*> kDiskTables = {
    &kDisksFactoryPSTable,   &kPhysicalDisksEnumeratorPSTable, &kPhysicalDiskPSTable,
    &kLogicalDrivesEnumeratorPSTable, &kLogicalDrivePSTable,   &kDiskPartitionsEnumeratorPSTable,
    &kDiskPartitionPSTable};

class DiskProxiesTest : public ::testing::Test {
 protected:
  DiskProxiesTest() : client(kDiskTables), server(kDiskTables) {
    LinkEnd::Link(client, server);
    for (LinkEnd* end : {&client, &server})
      for (const SerObjDescriptor* d : {GetSerDescriptor<PhysicalDiskGeometry>(), GetSerDescriptor<LogicalDriveInfo>(),
                                        GetSerDescriptor<DiskPartitionLocation>()})
        end->process.Describe(d);
  }

  // The served objects outlive the link ends.
  FakeFactory factory;
  FakePartition partition;
  LinkEnd client;
  LinkEnd server;
};

TEST_F(DiskProxiesTest, OpenedDiskCarriesItsPropertiesAndEnumeratesItsPartitions) {
  objptr_t<IDisksFactory> remote = client.ImportFrom<IDisksFactory>(server, &factory);
  objptr_t<IPhysicalDisk> disk;
  ASSERT_EQ(remote->OpenPhysicalDisk(Wide("disk0"), disk.receive_typed()), sOk);
  ASSERT_TRUE(disk);
  EXPECT_NE(disk.get(), static_cast<IPhysicalDisk*>(&factory.disk));
  EXPECT_EQ(factory.opened, std::vector<std::string>{"disk0"});

  std::uint32_t number = 20;
  EXPECT_EQ(disk->GetUInt32Property(number), sOk);
  EXPECT_EQ(number, 41u);
  string16_t text = Wide("vendor");
  EXPECT_EQ(disk->GetStringProperty(text), sOk);
  EXPECT_EQ(Narrow(text), "vendor-model");
  bool flag = false;
  EXPECT_EQ(disk->GetBooleanProperty(flag), sOk);
  EXPECT_TRUE(flag);

  // The geometry goes out and is overwritten by the served one, also on a failure.
  factory.disk.result = eAccessDenied;
  PhysicalDiskGeometry geometry{7, 1, 2, 3};
  EXPECT_EQ(disk->GetGeometry(geometry), eAccessDenied);
  EXPECT_EQ(factory.disk.seenCylinders, 7);
  EXPECT_EQ(geometry.Cylinders, 0x123456789ll);
  EXPECT_EQ(geometry.TracksPerCylinder, 255);
  EXPECT_EQ(geometry.SectorsPerTrack, 63);
  EXPECT_EQ(geometry.BytesPerSector, 512);

  // A null item comes back as a null pointer with the served code.
  objptr_t<IDiskPartitionsEnumerator> partitions;
  ASSERT_EQ(disk->GetPartitions(partitions.receive_typed()), sOk);
  ASSERT_TRUE(partitions);
  EXPECT_EQ(partitions->Reset(), sOk);
  EXPECT_EQ(factory.disk.partitions.resets, 1);
  IDiskPartition* item = reinterpret_cast<IDiskPartition*>(&factory);
  EXPECT_EQ(partitions->GetNext(&item), sFalse);
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(partitions->GetCurrent(&item), eInvalidState);
  EXPECT_EQ(item, nullptr);

  partitions = nullptr;
  disk = nullptr;
  remote = nullptr;
  EXPECT_EQ(factory.disk.refs, 0);
  EXPECT_EQ(factory.disk.partitions.refs, 0);
}

TEST_F(DiskProxiesTest, DriveAndPartitionCarryTheirStructuresListsAndRelatedObjects) {
  objptr_t<IDisksFactory> remote = client.ImportFrom<IDisksFactory>(server, &factory);
  objptr_t<ILogicalDrive> drive;
  ASSERT_EQ(remote->OpenLogicalDrive(Wide("C"), drive.receive_typed()), sOk);
  ASSERT_TRUE(drive);

  types::vector_t<string16_t> names;
  names.push_back(Wide("A:"));
  EXPECT_EQ(drive->GetStringListProperty(names), sOk);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(Narrow(names[1]), "C:");
  LogicalDriveInfo info{1, 2, 3, 4, 5, true, false};
  EXPECT_EQ(drive->GetInfo(info), sOk);
  EXPECT_EQ(info.Clusters, 14);
  EXPECT_EQ(info.SerialNumber, 2);
  EXPECT_TRUE(info.Bootable);
  EXPECT_TRUE(info.Removable);

  // The related disk arrives as a proxy; none arrives as null.
  factory.drive.disk = &factory.disk;
  objptr_t<IPhysicalDisk> disk;
  EXPECT_EQ(drive->GetPhysicalDisk(disk.receive_typed()), sOk);
  ASSERT_TRUE(disk);
  std::uint32_t number = 1;
  EXPECT_EQ(disk->GetUInt32Property(number), sOk);
  EXPECT_EQ(number, 3u);

  objptr_t<IDiskPartition> part = client.ImportFrom<IDiskPartition>(server, &partition);
  DiskPartitionLocation location{10, 0};
  EXPECT_EQ(part->GetLocation(location), sOk);
  EXPECT_EQ(location.FirstSector, 2048);
  EXPECT_EQ(location.LastSector, 4106);
  EXPECT_EQ(part->GetUInt32Property(number), sOk);
  EXPECT_EQ(number, 103u);
  ILogicalDrive* none = reinterpret_cast<ILogicalDrive*>(&factory);
  EXPECT_EQ(part->GetLogicalDrive(&none), eNotFound);
  EXPECT_EQ(none, nullptr);

  factory.drive.disk = nullptr;
  disk = nullptr;
  drive = nullptr;
  part = nullptr;
  EXPECT_EQ(factory.drive.refs, 0);
  EXPECT_EQ(partition.refs, 0);
}

TEST_F(DiskProxiesTest, NumbersBeyondEachTableAreRefused) {
  FakePartitions partitions;
  struct Case {
    const char* name;
    std::uint64_t handle;
    std::uint32_t method;
  };
  const Case cases[] = {
      {"physical disk", server.Export<IPhysicalDisk>(&factory.disk), 5},
      {"partitions enumerator", server.Export<IDiskPartitionsEnumerator>(&partitions), 3},
      {"disks factory", server.Export<IDisksFactory>(&factory), 4},
      {"partition", server.Export<IDiskPartition>(&partition), 4},
  };
  CallContext context(static_cast<IORPCConnection*>(&server));
  for (const Case& c : cases) {
    objptr_t<IObjectStub2> stub;
    ASSERT_EQ(server.registry->GetStub(c.handle, stub.receive_typed()), sOk) << c.name;
    types::byte_vector_t reply;
    EXPECT_EQ(stub->Invoke(c.method, nullptr, 0, reply, &context), eMethodNotFound) << c.name;
    EXPECT_EQ(server.registry->ReleaseStub(c.handle, 1), sOk) << c.name;
  }
}

}  // namespace
