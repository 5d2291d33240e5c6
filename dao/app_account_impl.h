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
class AppAccountImpl final : public BaseAccountImpl<IAppAccount, accounts::Application> {
public:
    // An empty application account (applications row empty, numbers 0), or one holding
    // copies of another application account's three rows; writes nothing.
    using BaseAccountImpl::BaseAccountImpl;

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
    const accounts::Application& GetApplicationRow() const { return KindRow<accounts::Application>(); }

private:
    accounts::Application& ApplicationRow() { return KindRow<accounts::Application>(); }
};

}  // namespace vlt::dao
