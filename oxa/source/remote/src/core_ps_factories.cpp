#include "oxa/remoting/core_ps_factories.h"

#include "core_service_proxies.h"
#include "disk_proxies.h"

namespace oxa::remoting {

const std::array<PSFactoryCreatorEntry, 10> kCoreServicePSFactoryCreators = {{
    {iid_of<IServiceLocator>, &CreatePSFactoryFor<kServiceLocatorPSTable>},
    {iid_of<scheduler::IScheduler>, &CreatePSFactoryFor<kSchedulerPSTable>},
    {iid_of<IAsyncOperationController>, &CreatePSFactoryFor<kAsyncOperationControllerPSTable>},
    {iid_of<IDiskPartition>, &CreatePSFactoryFor<kDiskPartitionPSTable>},
    {iid_of<IDiskPartitionsEnumerator>, &CreatePSFactoryFor<kDiskPartitionsEnumeratorPSTable>},
    {iid_of<IDisksFactory>, &CreatePSFactoryFor<kDisksFactoryPSTable>},
    {iid_of<ILogicalDrive>, &CreatePSFactoryFor<kLogicalDrivePSTable>},
    {iid_of<ILogicalDrivesEnumerator>, &CreatePSFactoryFor<kLogicalDrivesEnumeratorPSTable>},
    {iid_of<IPhysicalDisk>, &CreatePSFactoryFor<kPhysicalDiskPSTable>},
    {iid_of<IPhysicalDisksEnumerator>, &CreatePSFactoryFor<kPhysicalDisksEnumeratorPSTable>},
}};

}  // namespace oxa::remoting
