#include "validator/validator_impl.h"

#include <boost/make_shared.hpp>

#include "validator/accounts_validator_impl.h"
#include "validator/bookmarks_validator_impl.h"
#include "validator/identities_validator_impl.h"
#include "validator/secure_memos_validator_impl.h"

namespace vlt::validator {

ValidatorImpl::ValidatorImpl(const boost::shared_ptr<vlt::dao::IDao>& dao)
    : m_accounts(boost::make_shared<AccountsValidatorImpl>(dao)),
      m_bookmarks(boost::make_shared<BookmarksValidatorImpl>(dao)),
      m_secureMemos(boost::make_shared<SecureMemosValidatorImpl>(dao)),
      m_identities(boost::make_shared<IdentitiesValidatorImpl>(dao)) {}

boost::shared_ptr<IAccountsValidator> ValidatorImpl::GetAccountsValidator() { return m_accounts; }
boost::shared_ptr<IBookmarksValidator> ValidatorImpl::GetBookmarksValidator() { return m_bookmarks; }
boost::shared_ptr<ISecureMemosValidator> ValidatorImpl::GetSecureMemosValidator() { return m_secureMemos; }
boost::shared_ptr<IIdentitiesValidator> ValidatorImpl::GetIdentitiesValidator() { return m_identities; }

}  // namespace vlt::validator
