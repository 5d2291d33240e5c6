// system_services::SystemInformationImpl: host name, operating system and processor texts by
// kind, from the process-wide records of sys_info.
#pragma once

#include "oxa/iobject_factory.h"
#include "oxa/rtl/object.h"
#include "system_services/isystem_information.h"
#include "system_services/isystem_information2.h"

namespace system_services {

class SystemInformationImpl : public ISystemInformation,
                              public ISystemInformation2,
                              public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<ISystemInformation, ISystemInformation2>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit SystemInformationImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}

  oxa::result_t GetMachineInfo() override { return oxa::eNotImplemented; }
  oxa::result_t GetMemoryInfo() override { return oxa::eNotImplemented; }
  oxa::result_t GetDiskInfo() override { return oxa::eNotImplemented; }
  oxa::result_t GetInfo(std::uint32_t kind, oxa::types::variant_t& value) override;

 private:
  oxa::result_t HostName(oxa::types::variant_t& value) noexcept;
  oxa::result_t OsText(std::uint32_t kind, oxa::types::variant_t& value);
  oxa::result_t ProviderText(oxa::types::variant_t& value);
};

// The class-id table of the system information: 0x87fb2816 gives its class factory;
// another id sets *out to null and gives 0x80000043.
oxa::result_t GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out);

}  // namespace system_services
