// The validation strategy of bookmarks: the name check is the first uniqueness check;
// bookmark names are unique among the bookmarks not marked deleted. Bookmark groups have no
// strategy: their names need not be unique.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "dao/ibookmark.h"
#include "validator/base_entry_validation_strategy.h"
#include "validator/key_path.h"

namespace vlt::validator {

class BookmarkValidationStrategy : public BaseEntryValidationStrategy {
public:
    using BaseEntryValidationStrategy::BaseEntryValidationStrategy;

    validation_result::Type ValidateValue(const boost::shared_ptr<vlt::dao::IBookmark>& bookmark,
                                          const KeyPathComponent& component, const FieldPolicy& policy,
                                          const std::string& value) const;
    // component must be "name" (else InvalidPathException).
    bool IsNameUnique(const boost::shared_ptr<vlt::dao::IBookmark>& bookmark, const KeyPathComponent& component,
                      const std::string& value) const;
};

}  // namespace vlt::validator
