// The validator of bookmarks and bookmark groups. Key paths have exactly one component:
// "name" or "url" of a bookmark, "name" of a group.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/entity_interfaces_fwd.h"
#include "validator/validation_model.h"

namespace vlt::validator {

class IBookmarksValidator {
public:
    // The fields that break their policy, in ascending order of field name; empty when valid.
    virtual std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IBookmark>& bookmark) = 0;
    virtual std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IGroup>& group) = 0;
    // Whether value would be acceptable for the field that keyPath names (the entry's own
    // name does not count against uniqueness).
    virtual validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IBookmark>& bookmark,
                                                  const KeyPath& keyPath, const std::string& value) = 0;
    virtual validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IGroup>& group,
                                                  const KeyPath& keyPath, const std::string& value) = 0;
    virtual FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IBookmark>& bookmark,
                                       const KeyPath& keyPath) = 0;
    virtual FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IGroup>& group, const KeyPath& keyPath) = 0;

protected:
    // Destroyed through the shared pointer that made it.
    ~IBookmarksValidator() = default;
};

}  // namespace vlt::validator
