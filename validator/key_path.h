// How the validator names one field of an entity: the steps from the entity given to the
// validator down to the field. A component names a field or a nested entry (the names of
// vlt::validator::KeyPathNames, bl/entity/key_path_names.h); its attribute "guid" holds a
// boost::uuids::uuid that picks one nested entry, its attribute "type" a field-type key text
// (an identity record that is named by its type alone).
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/any.hpp>

namespace vlt::validator {

struct KeyPathComponent {
    std::string name;
    std::map<std::string, boost::any> attributes;
};

struct KeyPath {
    // From the entity down to the field; an empty path names nothing.
    std::vector<KeyPathComponent> components;
};

}  // namespace vlt::validator
