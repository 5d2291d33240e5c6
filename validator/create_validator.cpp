#include "validator/create_validator.h"

namespace vlt::validator {

// The validator itself is not part of the library yet: no validator is made, and the
// database distributor answers an empty validator to every context that asks for one.
boost::shared_ptr<IValidator> CreateValidator(const boost::shared_ptr<vlt::dao::IDao>&) {
    return boost::shared_ptr<IValidator>();
}

}  // namespace vlt::validator
