#pragma once

#include <boost/shared_ptr.hpp>

#include "dao/idao.h"
#include "validator/ivalidator.h"

namespace vlt::validator {

// A new validator whose per-family validators all work on dao. Nothing reaches dao while it
// is made.
boost::shared_ptr<IValidator> CreateValidator(const boost::shared_ptr<vlt::dao::IDao>& dao);

}  // namespace vlt::validator
