// The generic check of one value against one field policy (length, then format, then
// uniqueness; the first failure decides), shared by every per-kind validation strategy.
#pragma once

#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/guid.h"
#include "dao/idao.h"
#include "validator/validation_model.h"

namespace vlt::validator {

// One uniqueness check of a kind, bound to its strategy, entity and key-path component: true
// when the candidate value is unique. Empty when the kind has no check at that position.
using UniquenessCheck = boost::function<bool(const std::string&)>;
// The same for a value of bytes (an account's icon); no kind binds one.
using BytesUniquenessCheck = boost::function<bool(const std::vector<unsigned char>&)>;

// The single-owner rule of the uniqueness checks: holders are the GUIDs of the stored
// entries that carry the value; the value is unique when there are none, or exactly one and
// it is own. Two or more mean not unique, even when own is among them.
bool IsSoleHolder(const std::vector<vlt::dao::Guid>& holders, const vlt::dao::Guid& own);

// The base of every per-kind strategy. A strategy lives on the stack for one validator call
// and holds a copy of the validator's data-access handle.
class BaseEntryValidationStrategy {
public:
    explicit BaseEntryValidationStrategy(boost::shared_ptr<vlt::dao::IDao> dao) : m_dao(std::move(dao)) {}

    // TooShort or TooLong by the byte length, InvalidFormat when CheckFormat refuses,
    // NotUnique when CheckUniqueness refuses, else Valid.
    static validation_result::Type Validate(const FieldPolicy& policy, const std::string& value,
                                            const UniquenessCheck& first, const UniquenessCheck& second,
                                            const UniquenessCheck& third);
    // The same for bytes; any format other than None is an UnsupportedPolicyException.
    static validation_result::Type Validate(const FieldPolicy& policy, const std::vector<unsigned char>& value,
                                            const BytesUniquenessCheck& first, const BytesUniquenessCheck& second,
                                            const BytesUniquenessCheck& third);
    // Formats None and FilePath accept any text; 1 to 4 ask the string utilities in use
    // (GetStringUtils); any other is an UnsupportedPolicyException.
    static bool CheckFormat(const FieldPolicy& policy, const std::string& value);
    // fieldUniqueness 0 accepts; 1 to 3 ask that check; an empty selected check or a
    // selector above 3 is an UnsupportedPolicyException.
    static bool CheckUniqueness(const FieldPolicy& policy, const std::string& value, const UniquenessCheck& first,
                                const UniquenessCheck& second, const UniquenessCheck& third);

protected:
    const boost::shared_ptr<vlt::dao::IDao> m_dao;
};

}  // namespace vlt::validator
