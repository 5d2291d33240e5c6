#include "dao/app_account_impl.h"

#include <utility>

namespace vlt::dao {

AppAccountImpl::AppAccountImpl(const ConnectionList& connections, boost::shared_ptr<Subscription> subscription,
                               boost::shared_ptr<Journal> journal)
    : BaseAccountImpl(connections, std::move(subscription), std::move(journal)) {}

AppAccountImpl::AppAccountImpl(const AppAccountImpl& source, const ConnectionList& connections,
                               boost::shared_ptr<Subscription> subscription, boost::shared_ptr<Journal> journal)
    : BaseAccountImpl(source.GetEntryRow(), source.GetRow(), connections, std::move(subscription), std::move(journal)),
      m_application(source.m_application) {}

boost::shared_ptr<IAppAccount> AppAccountImpl::Create(const ConnectionList& connections,
                                                      boost::shared_ptr<Journal> journal, const std::string& name,
                                                      const Guid& parentGroup, const Guid& guid,
                                                      boost::shared_ptr<Subscription> subscription) {
    return CreateAccount<AppAccountImpl>(AccountType::Application, connections, std::move(journal), name,
                                         parentGroup, guid, std::move(subscription));
}

PathApplyType::Type AppAccountImpl::GetApplyType() const {
    return static_cast<PathApplyType::Type>(m_application.apply_type);
}

void AppAccountImpl::SetApplyType(PathApplyType::Type type) {
    m_application.apply_type = type;
    Stamp();
}

std::string AppAccountImpl::GetPath() const { return m_application.path; }

void AppAccountImpl::SetPath(const std::string& path) {
    m_application.path = path;
    Stamp();
}

std::string AppAccountImpl::GetWindowId() const { return m_application.window_id; }

void AppAccountImpl::SetWindowId(const std::string& windowId) {
    m_application.window_id = windowId;
    Stamp();
}

std::string AppAccountImpl::GetHardwareId() const { return m_application.hardware_id; }

void AppAccountImpl::SetHardwareId(const std::string& hardwareId) {
    m_application.hardware_id = hardwareId;
    Stamp();
}

std::string AppAccountImpl::GetDeviceName() const { return m_application.device_name; }

void AppAccountImpl::SetDeviceName(const std::string& deviceName) {
    m_application.device_name = deviceName;
    Stamp();
}

int AppAccountImpl::GetOsType() const { return m_application.os_type; }

void AppAccountImpl::SetOsType(int osType) {
    m_application.os_type = osType;
    Stamp();
}

bool AppAccountImpl::LoadRow(const boost::shared_ptr<Database>& connection, const Guid& guid) {
    return BaseAccountImpl::LoadRow(connection, guid) && LoadRowOf(*connection, m_application, guid);
}

void AppAccountImpl::InsertRow(const boost::shared_ptr<Database>& connection) {
    BaseAccountImpl::InsertRow(connection);
    InsertRowOf(*connection, m_application);
}

void AppAccountImpl::UpdateRow(const boost::shared_ptr<Database>& connection) {
    BaseAccountImpl::UpdateRow(connection);
    UpdateRowOf(*connection, m_application);
}

void AppAccountImpl::DeleteRow(const boost::shared_ptr<Database>& connection) {
    BaseAccountImpl::DeleteRow(connection);
    DeleteRowOf(*connection, m_application);
}

}  // namespace vlt::dao
