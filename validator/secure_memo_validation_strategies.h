// The validation strategies of secure memos and secure-memo groups: each binds its name
// check as the first uniqueness check. Memo names are unique among the memos, group names
// among the memo groups; entries marked deleted do not count.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "dao/igroup.h"
#include "dao/isecure_memo.h"
#include "validator/base_entry_validation_strategy.h"
#include "validator/key_path.h"

namespace vlt::validator {

class SecureMemoValidationStrategy : public BaseEntryValidationStrategy {
public:
    using BaseEntryValidationStrategy::BaseEntryValidationStrategy;

    validation_result::Type ValidateValue(const boost::shared_ptr<vlt::dao::ISecureMemo>& memo,
                                          const KeyPathComponent& component, const FieldPolicy& policy,
                                          const std::string& value) const;
    // component must be "name" (else InvalidPathException).
    bool IsNameUnique(const boost::shared_ptr<vlt::dao::ISecureMemo>& memo, const KeyPathComponent& component,
                      const std::string& value) const;
};

class SecureMemoGroupValidationStrategy : public BaseEntryValidationStrategy {
public:
    using BaseEntryValidationStrategy::BaseEntryValidationStrategy;

    validation_result::Type ValidateValue(const boost::shared_ptr<vlt::dao::IGroup>& group,
                                          const KeyPathComponent& component, const FieldPolicy& policy,
                                          const std::string& value) const;
    // component must be "name" (else InvalidPathException).
    bool IsNameUnique(const boost::shared_ptr<vlt::dao::IGroup>& group, const KeyPathComponent& component,
                      const std::string& value) const;
};

}  // namespace vlt::validator
