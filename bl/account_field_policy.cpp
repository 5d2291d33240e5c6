#include "bl/account_field_policy.h"

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>

#include "bl/guid_conversion.h"
#include "bl/validation_helper.h"

namespace vlt::bl::entity::validation::helpers {

namespace {

using KeyPathFunction = boost::function<vlt::validator::KeyPath()>;

template <class Account>
FieldPolicy AccountFieldPolicy(const boost::shared_ptr<vlt::validator::IAccountsValidator>& validator,
                               const boost::shared_ptr<Account>& accountRecord, AccountFieldPath path) {
    return GetFieldPolicy(validator, accountRecord, path ? KeyPathFunction(path) : KeyPathFunction());
}

// The function carries its own copy of the login's GUID.
template <class Account>
FieldPolicy LoginFieldPolicy(const boost::shared_ptr<vlt::validator::IAccountsValidator>& validator,
                             const boost::shared_ptr<Account>& accountRecord, const oxa::guid_t& loginGuid,
                             LoginFieldPath path) {
    return GetFieldPolicy(validator, accountRecord,
                          path ? KeyPathFunction(boost::bind(path, vlt::bl::helpers::ToDaoGuid(loginGuid)))
                               : KeyPathFunction());
}

}  // namespace

FieldPolicy GetAccountFieldPolicy(boost::shared_ptr<vlt::validator::IAccountsValidator> validator,
                                  boost::shared_ptr<vlt::dao::IWebAccount> accountRecord, AccountFieldPath path) {
    return AccountFieldPolicy(validator, accountRecord, path);
}

FieldPolicy GetAccountFieldPolicy(boost::shared_ptr<vlt::validator::IAccountsValidator> validator,
                                  boost::shared_ptr<vlt::dao::IAppAccount> accountRecord, AccountFieldPath path) {
    return AccountFieldPolicy(validator, accountRecord, path);
}

FieldPolicy GetLoginFieldPolicy(boost::shared_ptr<vlt::validator::IAccountsValidator> validator,
                                boost::shared_ptr<vlt::dao::IWebAccount> accountRecord, const oxa::guid_t& loginGuid,
                                LoginFieldPath path) {
    return LoginFieldPolicy(validator, accountRecord, loginGuid, path);
}

FieldPolicy GetLoginFieldPolicy(boost::shared_ptr<vlt::validator::IAccountsValidator> validator,
                                boost::shared_ptr<vlt::dao::IAppAccount> accountRecord, const oxa::guid_t& loginGuid,
                                LoginFieldPath path) {
    return LoginFieldPolicy(validator, accountRecord, loginGuid, path);
}

}  // namespace vlt::bl::entity::validation::helpers
