// The policies that the accounts validator gives the fields of a web or application account
// and of the logins validated against it; the contexts put them beside their findings. The
// field is named by its key-path provider (bl/validation_key_paths.h), for example
//
//   GetAccountFieldPolicy(validator, account, &UrlKeyPath)
//   GetLoginFieldPolicy(validator, account, loginGuid, &LoginPasswordKeyPath)
//
// and its path is built only when the validator is asked. The validator's exceptions, and
// the contract violations of GetFieldPolicy (bl/validation_helper.h), go on.
#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/uuid/uuid.hpp>

#include "bl/entity/validation_entities.h"
#include "dao/iapp_account.h"
#include "dao/iweb_account.h"
#include "oxa/rtl/guid.h"
#include "validator/iaccounts_validator.h"
#include "validator/key_path.h"

namespace vlt::bl::entity::validation::helpers {

// A field of the account itself: a one-component key path.
using AccountFieldPath = vlt::validator::KeyPath (*)();
// A field of a login: "login" with the login's GUID, then the field.
using LoginFieldPath = vlt::validator::KeyPath (*)(const boost::uuids::uuid& loginGuid);

// The policy of the account's field that path names.
FieldPolicy GetAccountFieldPolicy(boost::shared_ptr<vlt::validator::IAccountsValidator> validator,
                                  boost::shared_ptr<vlt::dao::IWebAccount> accountRecord, AccountFieldPath path);
FieldPolicy GetAccountFieldPolicy(boost::shared_ptr<vlt::validator::IAccountsValidator> validator,
                                  boost::shared_ptr<vlt::dao::IAppAccount> accountRecord, AccountFieldPath path);

// The policy of the field that path names of the login loginGuid, asked of the account it is
// validated against.
FieldPolicy GetLoginFieldPolicy(boost::shared_ptr<vlt::validator::IAccountsValidator> validator,
                                boost::shared_ptr<vlt::dao::IWebAccount> accountRecord, const oxa::guid_t& loginGuid,
                                LoginFieldPath path);
FieldPolicy GetLoginFieldPolicy(boost::shared_ptr<vlt::validator::IAccountsValidator> validator,
                                boost::shared_ptr<vlt::dao::IAppAccount> accountRecord, const oxa::guid_t& loginGuid,
                                LoginFieldPath path);

}  // namespace vlt::bl::entity::validation::helpers
