#include "validator/bookmark_validation_strategy.h"

#include "bl/entity/key_path_names.h"
#include "dao/ibookmarks_database.h"
#include "validator/key_path_walk.h"

namespace vlt::validator {

validation_result::Type BookmarkValidationStrategy::ValidateValue(
    const boost::shared_ptr<vlt::dao::IBookmark>& bookmark, const KeyPathComponent& component,
    const FieldPolicy& policy, const std::string& value) const {
    const UniquenessCheck name = [this, bookmark, component](const std::string& candidate) {
        return IsNameUnique(bookmark, component, candidate);
    };
    return Validate(policy, value, name, UniquenessCheck(), UniquenessCheck());
}

bool BookmarkValidationStrategy::IsNameUnique(const boost::shared_ptr<vlt::dao::IBookmark>& bookmark,
                                              const KeyPathComponent& component, const std::string& value) const {
    RequireName(component, KeyPathNames::Name);
    return IsSoleHolder(m_dao->GetBookmarksDatabase()->FindBookmarkGuidsByName(value, true), bookmark->GetGuid());
}

}  // namespace vlt::validator
