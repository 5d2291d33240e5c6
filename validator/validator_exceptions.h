// The validator's reports of a request that does not fit: a key path that names no field of
// the entity, a path deeper than the entity allows, a policy that the check cannot apply. A
// field that fails its policy is a result value, never one of these.
#pragma once

#include <stdexcept>

namespace vlt::validator {

// The key path is empty, names no field of the entity's field table, or a uniqueness check
// or value accessor is given a component that it does not serve.
class InvalidPathException : public std::logic_error {
public:
    InvalidPathException() : std::logic_error("Invalid path") {}
};

// The key path has more components than the entity kind supports.
class UnsupportedOperationException : public std::logic_error {
public:
    UnsupportedOperationException() : std::logic_error("Unsupported operation") {}
};

// A field format above 5, a uniqueness selector above 3, or one that selects a check the
// entity kind does not supply.
class UnsupportedPolicyException : public std::logic_error {
public:
    UnsupportedPolicyException() : std::logic_error("Unsupported field policy") {}
};

}  // namespace vlt::validator
