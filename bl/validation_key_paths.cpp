#include "bl/validation_key_paths.h"

#include "bl/entity/key_path_names.h"

namespace vlt::bl::entity::validation::helpers {

namespace {

namespace names = vlt::validator::KeyPathNames;
using vlt::validator::KeyPath;
using vlt::validator::KeyPathComponent;

KeyPath FieldPath(const std::string& field) {
    KeyPath path;
    path.components.push_back(KeyPathComponent{field, {}});
    return path;
}

KeyPath LoginFieldPath(const boost::uuids::uuid& loginGuid, const std::string& field) {
    KeyPath path;
    path.components.push_back(LoginComponent(loginGuid));
    path.components.push_back(KeyPathComponent{field, {}});
    return path;
}

}  // namespace

KeyPath NameKeyPath() { return FieldPath(names::Name); }
KeyPath ContentKeyPath() { return FieldPath(names::Content); }
KeyPath CommentKeyPath() { return FieldPath(names::Comment); }
KeyPath IconKeyPath() { return FieldPath(names::Icon); }
KeyPath UrlKeyPath() { return FieldPath(names::Url); }
KeyPath PathKeyPath() { return FieldPath(names::Path); }
KeyPath WindowsIdKeyPath() { return FieldPath(names::WindowsId); }
KeyPath HardwareIdKeyPath() { return FieldPath(names::HardwareId); }
KeyPath DeviceNameKeyPath() { return FieldPath(names::DeviceName); }

KeyPathComponent LoginComponent(const boost::uuids::uuid& loginGuid) {
    KeyPathComponent component{names::Login, {}};
    component.attributes[names::GuidAttribute] = loginGuid;
    return component;
}

KeyPath LoginUserNameKeyPath(const boost::uuids::uuid& loginGuid) { return LoginFieldPath(loginGuid, names::UserName); }
KeyPath LoginPasswordKeyPath(const boost::uuids::uuid& loginGuid) { return LoginFieldPath(loginGuid, names::Password); }
KeyPath LoginCommentKeyPath(const boost::uuids::uuid& loginGuid) { return LoginFieldPath(loginGuid, names::Comment); }

}  // namespace vlt::bl::entity::validation::helpers
