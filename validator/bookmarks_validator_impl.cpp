#include "validator/bookmarks_validator_impl.h"

#include "bl/entity/key_path_names.h"
#include "dao/ibookmark.h"
#include "dao/igroup.h"
#include "validator/bookmark_validation_strategy.h"
#include "validator/field_policies.h"
#include "validator/key_path_walk.h"
#include "validator/validator_exceptions.h"

namespace vlt::validator {

namespace {

std::string BookmarkValue(const vlt::dao::IBookmark& bookmark, const std::string& field) {
    if (field == KeyPathNames::Name) return bookmark.GetName();
    if (field == KeyPathNames::Url) return bookmark.GetUrl();
    throw InvalidPathException();
}

std::string GroupValue(const vlt::dao::IGroup& group, const std::string& field) {
    if (field == KeyPathNames::Name) return group.GetName();
    throw InvalidPathException();
}

// A bookmark group's value with no uniqueness check bound.
validation_result::Type ValidateGroupValue(const KeyPathComponent&, const FieldPolicy& policy,
                                           const std::string& value) {
    return BaseEntryValidationStrategy::Validate(policy, value, UniquenessCheck(), UniquenessCheck(),
                                                 UniquenessCheck());
}

}  // namespace

std::vector<FieldValidationResult> BookmarksValidatorImpl::Validate(
    const boost::shared_ptr<vlt::dao::IBookmark>& bookmark) {
    const BookmarkValidationStrategy strategy(m_dao);
    return ValidateStoredValues(BookmarkFieldPolicies, bookmark, BookmarkValue,
                                [&](const KeyPathComponent& component, const FieldPolicy& policy,
                                    const std::string& value) {
                                    return strategy.ValidateValue(bookmark, component, policy, value);
                                });
}

std::vector<FieldValidationResult> BookmarksValidatorImpl::Validate(const boost::shared_ptr<vlt::dao::IGroup>& group) {
    return ValidateStoredValues(BookmarkGroupFieldPolicies, group, GroupValue, ValidateGroupValue);
}

validation_result::Type BookmarksValidatorImpl::ValidateField(const boost::shared_ptr<vlt::dao::IBookmark>& bookmark,
                                                              const KeyPath& keyPath, const std::string& value) {
    const BookmarkValidationStrategy strategy(m_dao);
    return ValidateSingleField(BookmarkFieldPolicies, bookmark, keyPath, value,
                               [&](const KeyPathComponent& component, const FieldPolicy& policy,
                                   const std::string& candidate) {
                                   return strategy.ValidateValue(bookmark, component, policy, candidate);
                               });
}

validation_result::Type BookmarksValidatorImpl::ValidateField(const boost::shared_ptr<vlt::dao::IGroup>& group,
                                                              const KeyPath& keyPath, const std::string& value) {
    return ValidateSingleField(BookmarkGroupFieldPolicies, group, keyPath, value, ValidateGroupValue);
}

FieldPolicy BookmarksValidatorImpl::GetFieldPolicy(const boost::shared_ptr<vlt::dao::IBookmark>& bookmark,
                                                   const KeyPath& keyPath) {
    return SingleFieldPolicy(BookmarkFieldPolicies, bookmark, keyPath);
}

FieldPolicy BookmarksValidatorImpl::GetFieldPolicy(const boost::shared_ptr<vlt::dao::IGroup>& group,
                                                   const KeyPath& keyPath) {
    return SingleFieldPolicy(BookmarkGroupFieldPolicies, group, keyPath);
}

}  // namespace vlt::validator
