// The key paths of the account and secure-memo fields that the entity contexts hand to the
// validator, each as a function without arguments (the login paths with the login's GUID
// bound in), so that a path is built only when the validator asks for it:
//
//   boost::function<vlt::validator::KeyPath()> path =
//       boost::bind(&helpers::LoginPasswordKeyPath, loginGuid);
//
// Every call builds a new path.
#pragma once

#include <boost/uuid/uuid.hpp>

#include "validator/key_path.h"

namespace vlt::bl::entity::validation::helpers {

// One component, no attributes.
vlt::validator::KeyPath NameKeyPath();
vlt::validator::KeyPath ContentKeyPath();
vlt::validator::KeyPath CommentKeyPath();
vlt::validator::KeyPath IconKeyPath();
vlt::validator::KeyPath UrlKeyPath();
vlt::validator::KeyPath PathKeyPath();
vlt::validator::KeyPath WindowsIdKeyPath();
vlt::validator::KeyPath HardwareIdKeyPath();
vlt::validator::KeyPath DeviceNameKeyPath();

// The component "login" whose only attribute "guid" holds a copy of loginGuid.
vlt::validator::KeyPathComponent LoginComponent(const boost::uuids::uuid& loginGuid);

// Two components: LoginComponent, then the field with no attributes.
vlt::validator::KeyPath LoginUserNameKeyPath(const boost::uuids::uuid& loginGuid);
vlt::validator::KeyPath LoginPasswordKeyPath(const boost::uuids::uuid& loginGuid);
vlt::validator::KeyPath LoginCommentKeyPath(const boost::uuids::uuid& loginGuid);

}  // namespace vlt::bl::entity::validation::helpers
