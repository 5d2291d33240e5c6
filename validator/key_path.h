// How the validator names one field of an entity: the steps from the entity down to the
// field. A component names a field or a nested entity; its "guid" attribute (a
// boost::uuids::uuid) picks one nested entity, its "type" attribute holds a field-type key.
// The names are those of vlt::validator::KeyPathNames (bl/entity/key_path_names.h).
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
