#pragma once

#include <boost/shared_ptr.hpp>

#include "bl/dao_keeper.h"
#include "bl/idatabase_distributor.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"

namespace vlt::bl {

// The database distributor over the database context's data-access keeper. It reads the
// keeper's state under the keeper's mutex only while it copies the references; the record
// database getters and the validator factory run afterwards, with the copied reference
// held. Without a keeper every getter answers an empty pointer. Built as
// oxa::Object<DatabaseDistributorImpl, oxa::SimpleObjectFactory> by the database context
// only (no class id); answers 0 and 0x9b7de077.
class DatabaseDistributorImpl : public IDatabaseDistributor,
                                public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
public:
    using interfaces = oxa::interface_list<IDatabaseDistributor>;

    explicit DatabaseDistributorImpl(oxa::IServiceLocator* serviceLocator);

    // Keeps keeper, releasing any keeper kept before. Not synchronized: called once, before
    // any context is handed out.
    void SetDaoKeeper(const boost::shared_ptr<helpers::DaoKeeper>& keeper);

    boost::shared_ptr<vlt::dao::IAccountsDatabase> GetAccountsDatabase() override;
    boost::shared_ptr<vlt::dao::IAccountsDatabase> GetTransactionAccountsDatabase() override;
    boost::shared_ptr<vlt::dao::IAccountsDatabase> GetCurrentAccountsDatabase() override;
    boost::shared_ptr<vlt::validator::IAccountsValidator> GetAccountsValidator() override;

    boost::shared_ptr<vlt::dao::ISecureMemosDatabase> GetSecureMemosDatabase() override;
    boost::shared_ptr<vlt::dao::ISecureMemosDatabase> GetTransactionSecureMemosDatabase() override;
    boost::shared_ptr<vlt::dao::ISecureMemosDatabase> GetCurrentSecureMemosDatabase() override;
    boost::shared_ptr<vlt::validator::ISecureMemosValidator> GetSecureMemosValidator() override;

    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> GetIdentitiesDatabase() override;
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> GetTransactionIdentitiesDatabase() override;
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> GetCurrentIdentitiesDatabase() override;
    boost::shared_ptr<vlt::validator::IIdentitiesValidator> GetIdentitiesValidator() override;

private:
    // The keeper's data-access object, working copy and current object; empty without a
    // keeper.
    boost::shared_ptr<vlt::dao::IDao> FileDao() const;
    boost::shared_ptr<vlt::dao::IDao> WorkingCopy() const;
    boost::shared_ptr<vlt::dao::IDao> CurrentDao() const;

    boost::shared_ptr<helpers::DaoKeeper> m_daoKeeper;
};

}  // namespace vlt::bl
