#pragma once

#include <boost/shared_ptr.hpp>

#include "dao/idao.h"
#include "validator/ivalidator.h"

namespace vlt::validator {

// The root of the validator: the four per-family validators, made at once over one
// data-access object and handed out as they are.
class ValidatorImpl : public IValidator {
public:
    // Makes the four validators; nothing reaches dao meanwhile.
    explicit ValidatorImpl(const boost::shared_ptr<vlt::dao::IDao>& dao);

    boost::shared_ptr<IAccountsValidator> GetAccountsValidator() override;
    boost::shared_ptr<IBookmarksValidator> GetBookmarksValidator() override;
    boost::shared_ptr<ISecureMemosValidator> GetSecureMemosValidator() override;
    boost::shared_ptr<IIdentitiesValidator> GetIdentitiesValidator() override;

private:
    // Released in reverse order.
    const boost::shared_ptr<IAccountsValidator> m_accounts;
    const boost::shared_ptr<IBookmarksValidator> m_bookmarks;
    const boost::shared_ptr<ISecureMemosValidator> m_secureMemos;
    const boost::shared_ptr<IIdentitiesValidator> m_identities;
};

}  // namespace vlt::validator
