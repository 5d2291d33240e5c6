#include "validator/create_validator.h"

#include <boost/make_shared.hpp>

#include "validator/validator_impl.h"

namespace vlt::validator {

boost::shared_ptr<IValidator> CreateValidator(const boost::shared_ptr<vlt::dao::IDao>& dao) {
    return boost::make_shared<ValidatorImpl>(dao);
}

}  // namespace vlt::validator
