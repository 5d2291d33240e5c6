// Proxies and stubs of the seven disk-access interfaces, generated from their method
// tables: the three enumerators share one shape, the disks, drives and partitions carry
// their properties and structures in-out and their related objects as handles.
#pragma once

#include <cstdint>

#include "oxa/idisks.h"
#include "oxa/remoting/marshalling.h"
#include "oxa/remoting/proxy_base.h"
#include "oxa/remoting/ps_factory.h"
#include "oxa/remoting/stub_base.h"
#include "oxa/serialization/core_descriptors.h"

namespace oxa::remoting::disks {

// The shape of the three enumerators of Item: Reset, GetNext and GetCurrent.
template <class E, class Item>
class EnumeratorProxy : public ProxyFor<E> {
 public:
  result_t Reset() override { return this->template CallMethod<0>(); }
  result_t GetNext(Item** item) override { return this->template CallMethod<1, OutObject<Item>>(item); }
  result_t GetCurrent(Item** item) override { return this->template CallMethod<2, OutObject<Item>>(item); }
};

template <class E, class Item>
class EnumeratorStub : public StubBase<E, NoController<E>> {
 public:
  using methods =
      MethodList<Method<&E::Reset>, Method<&E::GetNext, OutObject<Item>>, Method<&E::GetCurrent, OutObject<Item>>>;
};

}  // namespace oxa::remoting::disks

namespace oxa::IPhysicalDisksEnumerator_PSDeclarations {
class IPhysicalDisksEnumerator_Proxy : public remoting::disks::EnumeratorProxy<IPhysicalDisksEnumerator, IPhysicalDisk> {};
class IPhysicalDisksEnumerator_Stub : public remoting::disks::EnumeratorStub<IPhysicalDisksEnumerator, IPhysicalDisk> {};
}  // namespace oxa::IPhysicalDisksEnumerator_PSDeclarations

namespace oxa::ILogicalDrivesEnumerator_PSDeclarations {
class ILogicalDrivesEnumerator_Proxy : public remoting::disks::EnumeratorProxy<ILogicalDrivesEnumerator, ILogicalDrive> {};
class ILogicalDrivesEnumerator_Stub : public remoting::disks::EnumeratorStub<ILogicalDrivesEnumerator, ILogicalDrive> {};
}  // namespace oxa::ILogicalDrivesEnumerator_PSDeclarations

namespace oxa::IDiskPartitionsEnumerator_PSDeclarations {
class IDiskPartitionsEnumerator_Proxy
    : public remoting::disks::EnumeratorProxy<IDiskPartitionsEnumerator, IDiskPartition> {};
class IDiskPartitionsEnumerator_Stub
    : public remoting::disks::EnumeratorStub<IDiskPartitionsEnumerator, IDiskPartition> {};
}  // namespace oxa::IDiskPartitionsEnumerator_PSDeclarations

namespace oxa::IDisksFactory_PSDeclarations {
using namespace oxa::remoting;

class IDisksFactory_Proxy : public ProxyFor<IDisksFactory> {
 public:
  result_t EnumerateLogicalDrives(ILogicalDrivesEnumerator** drives) override {
    return CallMethod<0, OutObject<ILogicalDrivesEnumerator>>(drives);
  }
  result_t EnumeratePhysicalDisks(IPhysicalDisksEnumerator** disks) override {
    return CallMethod<1, OutObject<IPhysicalDisksEnumerator>>(disks);
  }
  result_t OpenLogicalDrive(const string16_t& name, ILogicalDrive** drive) override {
    return CallMethod<2, InScalar<string16_t>, OutObject<ILogicalDrive>>(name, drive);
  }
  result_t OpenPhysicalDisk(const string16_t& name, IPhysicalDisk** disk) override {
    return CallMethod<3, InScalar<string16_t>, OutObject<IPhysicalDisk>>(name, disk);
  }
};

class IDisksFactory_Stub : public StubBase<IDisksFactory, NoController<IDisksFactory>> {
 public:
  using methods = MethodList<Method<&IDisksFactory::EnumerateLogicalDrives, OutObject<ILogicalDrivesEnumerator>>,
                             Method<&IDisksFactory::EnumeratePhysicalDisks, OutObject<IPhysicalDisksEnumerator>>,
                             Method<&IDisksFactory::OpenLogicalDrive, InScalar<string16_t>, OutObject<ILogicalDrive>>,
                             Method<&IDisksFactory::OpenPhysicalDisk, InScalar<string16_t>, OutObject<IPhysicalDisk>>>;
};

}  // namespace oxa::IDisksFactory_PSDeclarations

namespace oxa::IPhysicalDisk_PSDeclarations {
using namespace oxa::remoting;

class IPhysicalDisk_Proxy : public ProxyFor<IPhysicalDisk> {
 public:
  result_t GetUInt32Property(std::uint32_t& value) override { return CallMethod<0, InOutScalar<std::uint32_t>>(value); }
  result_t GetStringProperty(string16_t& value) override { return CallMethod<1, InOutScalar<string16_t>>(value); }
  result_t GetGeometry(PhysicalDiskGeometry& geometry) override {
    return CallMethod<2, InOutStruct<PhysicalDiskGeometry>>(geometry);
  }
  result_t GetBooleanProperty(bool& value) override { return CallMethod<3, InOutScalar<bool>>(value); }
  result_t GetPartitions(IDiskPartitionsEnumerator** partitions) override {
    return CallMethod<4, OutObject<IDiskPartitionsEnumerator>>(partitions);
  }
};

class IPhysicalDisk_Stub : public StubBase<IPhysicalDisk, NoController<IPhysicalDisk>> {
 public:
  using methods = MethodList<Method<&IPhysicalDisk::GetUInt32Property, InOutScalar<std::uint32_t>>,
                             Method<&IPhysicalDisk::GetStringProperty, InOutScalar<string16_t>>,
                             Method<&IPhysicalDisk::GetGeometry, InOutStruct<PhysicalDiskGeometry>>,
                             Method<&IPhysicalDisk::GetBooleanProperty, InOutScalar<bool>>,
                             Method<&IPhysicalDisk::GetPartitions, OutObject<IDiskPartitionsEnumerator>>>;
};

}  // namespace oxa::IPhysicalDisk_PSDeclarations

namespace oxa::ILogicalDrive_PSDeclarations {
using namespace oxa::remoting;
using StringList = types::vector_t<string16_t>;

class ILogicalDrive_Proxy : public ProxyFor<ILogicalDrive> {
 public:
  result_t GetStringListProperty(StringList& values) override { return CallMethod<0, InOutScalar<StringList>>(values); }
  result_t GetInfo(LogicalDriveInfo& info) override { return CallMethod<1, InOutStruct<LogicalDriveInfo>>(info); }
  result_t GetPhysicalDisk(IPhysicalDisk** disk) override { return CallMethod<2, OutObject<IPhysicalDisk>>(disk); }
};

class ILogicalDrive_Stub : public StubBase<ILogicalDrive, NoController<ILogicalDrive>> {
 public:
  using methods = MethodList<Method<&ILogicalDrive::GetStringListProperty, InOutScalar<StringList>>,
                             Method<&ILogicalDrive::GetInfo, InOutStruct<LogicalDriveInfo>>,
                             Method<&ILogicalDrive::GetPhysicalDisk, OutObject<IPhysicalDisk>>>;
};

}  // namespace oxa::ILogicalDrive_PSDeclarations

namespace oxa::IDiskPartition_PSDeclarations {
using namespace oxa::remoting;

class IDiskPartition_Proxy : public ProxyFor<IDiskPartition> {
 public:
  result_t GetUInt32Property(std::uint32_t& value) override { return CallMethod<0, InOutScalar<std::uint32_t>>(value); }
  result_t GetLogicalDrive(ILogicalDrive** drive) override { return CallMethod<1, OutObject<ILogicalDrive>>(drive); }
  result_t GetLocation(DiskPartitionLocation& location) override {
    return CallMethod<2, InOutStruct<DiskPartitionLocation>>(location);
  }
  result_t GetPartitions(IDiskPartitionsEnumerator** partitions) override {
    return CallMethod<3, OutObject<IDiskPartitionsEnumerator>>(partitions);
  }
};

class IDiskPartition_Stub : public StubBase<IDiskPartition, NoController<IDiskPartition>> {
 public:
  using methods = MethodList<Method<&IDiskPartition::GetUInt32Property, InOutScalar<std::uint32_t>>,
                             Method<&IDiskPartition::GetLogicalDrive, OutObject<ILogicalDrive>>,
                             Method<&IDiskPartition::GetLocation, InOutStruct<DiskPartitionLocation>>,
                             Method<&IDiskPartition::GetPartitions, OutObject<IDiskPartitionsEnumerator>>>;
};

}  // namespace oxa::IDiskPartition_PSDeclarations

namespace oxa::remoting {

inline constexpr PSCreatorTable kDisksFactoryPSTable =
    MakePSCreatorTable<IDisksFactory_PSDeclarations::IDisksFactory_Proxy,
                       IDisksFactory_PSDeclarations::IDisksFactory_Stub>();
inline constexpr PSCreatorTable kPhysicalDisksEnumeratorPSTable =
    MakePSCreatorTable<IPhysicalDisksEnumerator_PSDeclarations::IPhysicalDisksEnumerator_Proxy,
                       IPhysicalDisksEnumerator_PSDeclarations::IPhysicalDisksEnumerator_Stub>();
inline constexpr PSCreatorTable kPhysicalDiskPSTable =
    MakePSCreatorTable<IPhysicalDisk_PSDeclarations::IPhysicalDisk_Proxy,
                       IPhysicalDisk_PSDeclarations::IPhysicalDisk_Stub>();
inline constexpr PSCreatorTable kLogicalDrivesEnumeratorPSTable =
    MakePSCreatorTable<ILogicalDrivesEnumerator_PSDeclarations::ILogicalDrivesEnumerator_Proxy,
                       ILogicalDrivesEnumerator_PSDeclarations::ILogicalDrivesEnumerator_Stub>();
inline constexpr PSCreatorTable kLogicalDrivePSTable =
    MakePSCreatorTable<ILogicalDrive_PSDeclarations::ILogicalDrive_Proxy,
                       ILogicalDrive_PSDeclarations::ILogicalDrive_Stub>();
inline constexpr PSCreatorTable kDiskPartitionsEnumeratorPSTable =
    MakePSCreatorTable<IDiskPartitionsEnumerator_PSDeclarations::IDiskPartitionsEnumerator_Proxy,
                       IDiskPartitionsEnumerator_PSDeclarations::IDiskPartitionsEnumerator_Stub>();
inline constexpr PSCreatorTable kDiskPartitionPSTable =
    MakePSCreatorTable<IDiskPartition_PSDeclarations::IDiskPartition_Proxy,
                       IDiskPartition_PSDeclarations::IDiskPartition_Stub>();

}  // namespace oxa::remoting
