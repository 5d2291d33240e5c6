// The entity validator's root: one validator per record family, all over one data-access
// object. Plain interfaces owned through boost::shared_ptr; not framework objects.
#pragma once

#include <boost/shared_ptr.hpp>

namespace vlt::validator {

// The per-family validators; their operations belong to the validator itself.
class IAccountsValidator;
class IBookmarksValidator;
class ISecureMemosValidator;
class IIdentitiesValidator;

class IValidator {
public:
    virtual ~IValidator() = default;
    // The same per-family object on every call.
    virtual boost::shared_ptr<IAccountsValidator> GetAccountsValidator() = 0;
    virtual boost::shared_ptr<IBookmarksValidator> GetBookmarksValidator() = 0;
    virtual boost::shared_ptr<ISecureMemosValidator> GetSecureMemosValidator() = 0;
    virtual boost::shared_ptr<IIdentitiesValidator> GetIdentitiesValidator() = 0;
};

}  // namespace vlt::validator
