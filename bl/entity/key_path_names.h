// Names of the components and attributes of validator key paths: a validation result names
// the field that it concerns by a key path whose components bear these names, and the entry
// within the path by its "guid" attribute. They form no list.
#pragma once

#include <string>

namespace vlt::validator::KeyPathNames {

inline const std::string Name = "name";
inline const std::string Comment = "comment";
inline const std::string Icon = "icon";
inline const std::string Url = "url";
inline const std::string Path = "path";
inline const std::string WindowsId = "windows_id";
inline const std::string HardwareId = "hardware_id";
inline const std::string DeviceName = "device_name";
inline const std::string UserName = "user_name";
inline const std::string Password = "password";
inline const std::string Data = "data";
inline const std::string Content = "content";
inline const std::string Type = "type";
inline const std::string Value = "value";
inline const std::string DefaultLogin = "default_login";
inline const std::string Login = "login";
inline const std::string AccountIcon = "account_icon";
inline const std::string IdentitySection = "identity_section";
inline const std::string IdentityRecord = "identity_record";
// Attributes of a component: the GUID of the entry it stands for, or a record's type key.
inline const std::string GuidAttribute = "guid";
inline const std::string TypeAttribute = "type";

}  // namespace vlt::validator::KeyPathNames
