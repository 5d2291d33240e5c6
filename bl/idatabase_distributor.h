#pragma once

#include <boost/shared_ptr.hpp>

#include "oxa/rtl/iobject.h"

namespace vlt::dao {
class IAccountsDatabase;
class IIdentitiesDatabase;
class ISecureMemosDatabase;
}  // namespace vlt::dao

namespace vlt::validator {
class IAccountsValidator;
class IIdentitiesValidator;
class ISecureMemosValidator;
}  // namespace vlt::validator

namespace vlt::bl {

// How every entity context reaches the record databases and their validators, as the
// data-access keeper stands at the moment of the call. Four getters per record family:
//   Get<Family>Database            the open vault's data-access object, even while a
//                                  business-logic transaction is open;
//   GetTransaction<Family>Database the transaction's working copy;
//   GetCurrent<Family>Database     the working copy while a transaction is open, else the
//                                  vault's data-access object;
//   Get<Family>Validator           a new validator over the working copy (every call).
// An empty pointer means that the database or validator is not available now (no vault
// open, or no transaction open). Internal to the vault library; never remoted.
class IDatabaseDistributor : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x9b7de077u);

    virtual boost::shared_ptr<vlt::dao::IAccountsDatabase> GetAccountsDatabase() = 0;
    virtual boost::shared_ptr<vlt::dao::IAccountsDatabase> GetTransactionAccountsDatabase() = 0;
    virtual boost::shared_ptr<vlt::dao::IAccountsDatabase> GetCurrentAccountsDatabase() = 0;
    virtual boost::shared_ptr<vlt::validator::IAccountsValidator> GetAccountsValidator() = 0;

    virtual boost::shared_ptr<vlt::dao::ISecureMemosDatabase> GetSecureMemosDatabase() = 0;
    virtual boost::shared_ptr<vlt::dao::ISecureMemosDatabase> GetTransactionSecureMemosDatabase() = 0;
    virtual boost::shared_ptr<vlt::dao::ISecureMemosDatabase> GetCurrentSecureMemosDatabase() = 0;
    virtual boost::shared_ptr<vlt::validator::ISecureMemosValidator> GetSecureMemosValidator() = 0;

    virtual boost::shared_ptr<vlt::dao::IIdentitiesDatabase> GetIdentitiesDatabase() = 0;
    virtual boost::shared_ptr<vlt::dao::IIdentitiesDatabase> GetTransactionIdentitiesDatabase() = 0;
    virtual boost::shared_ptr<vlt::dao::IIdentitiesDatabase> GetCurrentIdentitiesDatabase() = 0;
    virtual boost::shared_ptr<vlt::validator::IIdentitiesValidator> GetIdentitiesValidator() = 0;

protected:
    ~IDatabaseDistributor() = default;
};

}  // namespace vlt::bl
