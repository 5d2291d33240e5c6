#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "dao/apply_type.h"
#include "dao/base_account_impl.h"
#include "dao/database.h"
#include "dao/guid.h"
#include "dao/iapp_account.h"
#include "dao/journal.h"
#include "dao/schema_rows.h"
#include "dao/subscription.h"

namespace vlt::dao {

// The entry of one stored application account: three rows under one GUID text, its entries
// row (entry_table "accounts"), its accounts row (account_type 0) and its applications row.
// Made only with boost::make_shared: new by Create, stored by Load over the connection list.
class AppAccountImpl final : public BaseAccountImpl<IAppAccount> {
public:
    // An empty application account (applications row empty, numbers 0); writes nothing.
    AppAccountImpl(const ConnectionList& connections, boost::shared_ptr<Subscription> subscription,
                   boost::shared_ptr<Journal> journal);
    // An application account holding copies of source's three rows, for another data-access
    // object; writes nothing.
    AppAccountImpl(const AppAccountImpl& source, const ConnectionList& connections,
                   boost::shared_ptr<Subscription> subscription, boost::shared_ptr<Journal> journal);

    // Makes and stores a new application account, as WebAccountImpl::Create does a web one;
    // subscription is the application-account list.
    static boost::shared_ptr<IAppAccount> Create(const ConnectionList& connections, boost::shared_ptr<Journal> journal,
                                                 const std::string& name, const Guid& parentGroup, const Guid& guid,
                                                 boost::shared_ptr<Subscription> subscription);
    // Create (guid) of the entry: stores this object as it stands.
    using Entry::Create;

    PathApplyType::Type GetApplyType() const override;
    void SetApplyType(PathApplyType::Type type) override;
    std::string GetPath() const override;
    void SetPath(const std::string& path) override;
    std::string GetWindowId() const override;
    void SetWindowId(const std::string& windowId) override;
    std::string GetHardwareId() const override;
    void SetHardwareId(const std::string& hardwareId) override;
    std::string GetDeviceName() const override;
    void SetDeviceName(const std::string& deviceName) override;
    int GetOsType() const override;
    void SetOsType(int osType) override;

    // The applications row as it stands in memory.
    const accounts::Application& GetApplicationRow() const { return m_application; }

protected:
    // The accounts row, then (only when there is one) the applications row; true when both
    // came.
    bool LoadRow(const boost::shared_ptr<Database>& connection, const Guid& guid) override;
    // accounts, then applications, each with the entries row's GUID text.
    void InsertRow(const boost::shared_ptr<Database>& connection) override;
    void UpdateRow(const boost::shared_ptr<Database>& connection) override;
    // Each deletion journalled under its table.
    void DeleteRow(const boost::shared_ptr<Database>& connection) override;

private:
    accounts::Application m_application{};
};

}  // namespace vlt::dao
