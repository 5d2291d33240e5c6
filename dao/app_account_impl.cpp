#include "dao/app_account_impl.h"

#include <utility>

namespace vlt::dao {

boost::shared_ptr<IAppAccount> AppAccountImpl::Create(const ConnectionList& connections,
                                                      boost::shared_ptr<Journal> journal, const std::string& name,
                                                      const Guid& parentGroup, const Guid& guid,
                                                      boost::shared_ptr<Subscription> subscription) {
    return CreateAccount<AppAccountImpl>(AccountType::Application, connections, std::move(journal), name,
                                         parentGroup, guid, std::move(subscription));
}

PathApplyType::Type AppAccountImpl::GetApplyType() const {
    return static_cast<PathApplyType::Type>(GetApplicationRow().apply_type);
}

void AppAccountImpl::SetApplyType(PathApplyType::Type type) {
    ApplicationRow().apply_type = type;
    Stamp();
}

std::string AppAccountImpl::GetPath() const { return GetApplicationRow().path; }

void AppAccountImpl::SetPath(const std::string& path) {
    ApplicationRow().path = path;
    Stamp();
}

std::string AppAccountImpl::GetWindowId() const { return GetApplicationRow().window_id; }

void AppAccountImpl::SetWindowId(const std::string& windowId) {
    ApplicationRow().window_id = windowId;
    Stamp();
}

std::string AppAccountImpl::GetHardwareId() const { return GetApplicationRow().hardware_id; }

void AppAccountImpl::SetHardwareId(const std::string& hardwareId) {
    ApplicationRow().hardware_id = hardwareId;
    Stamp();
}

std::string AppAccountImpl::GetDeviceName() const { return GetApplicationRow().device_name; }

void AppAccountImpl::SetDeviceName(const std::string& deviceName) {
    ApplicationRow().device_name = deviceName;
    Stamp();
}

int AppAccountImpl::GetOsType() const { return GetApplicationRow().os_type; }

void AppAccountImpl::SetOsType(int osType) {
    ApplicationRow().os_type = osType;
    Stamp();
}

}  // namespace vlt::dao
