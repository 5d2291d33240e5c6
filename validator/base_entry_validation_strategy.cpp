#include "validator/base_entry_validation_strategy.h"

#include "validator/string_utils.h"
#include "validator/validator_exceptions.h"

namespace vlt::validator {

namespace {

// TooShort or TooLong when length is outside the policy's bounds, else Valid.
validation_result::Type CheckLength(const FieldPolicy& policy, std::size_t length) {
    if (length < policy.minLength) return validation_result::TooShort;
    if (length > policy.maxLength) return validation_result::TooLong;
    return validation_result::Valid;
}

template <class Value>
bool DispatchUniqueness(const FieldPolicy& policy, const Value& value,
                        const boost::function<bool(const Value&)>& first,
                        const boost::function<bool(const Value&)>& second,
                        const boost::function<bool(const Value&)>& third) {
    const boost::function<bool(const Value&)>* check = nullptr;
    switch (policy.fieldUniqueness) {
    case 0:
        return true;
    case 1:
        check = &first;
        break;
    case 2:
        check = &second;
        break;
    case 3:
        check = &third;
        break;
    default:
        throw UnsupportedPolicyException();
    }
    if (check->empty()) throw UnsupportedPolicyException();
    return (*check)(value);
}

}  // namespace

bool IsSoleHolder(const std::vector<vlt::dao::Guid>& holders, const vlt::dao::Guid& own) {
    return holders.empty() || (holders.size() == 1 && holders.front() == own);
}

validation_result::Type BaseEntryValidationStrategy::Validate(const FieldPolicy& policy, const std::string& value,
                                                              const UniquenessCheck& first,
                                                              const UniquenessCheck& second,
                                                              const UniquenessCheck& third) {
    const validation_result::Type length = CheckLength(policy, value.size());
    if (length != validation_result::Valid) return length;
    if (!CheckFormat(policy, value)) return validation_result::InvalidFormat;
    if (!CheckUniqueness(policy, value, first, second, third)) return validation_result::NotUnique;
    return validation_result::Valid;
}

validation_result::Type BaseEntryValidationStrategy::Validate(const FieldPolicy& policy,
                                                              const std::vector<unsigned char>& value,
                                                              const BytesUniquenessCheck& first,
                                                              const BytesUniquenessCheck& second,
                                                              const BytesUniquenessCheck& third) {
    const validation_result::Type length = CheckLength(policy, value.size());
    if (length != validation_result::Valid) return length;
    if (policy.fieldFormat != field_format::None) throw UnsupportedPolicyException();
    if (!DispatchUniqueness(policy, value, first, second, third)) return validation_result::NotUnique;
    return validation_result::Valid;
}

bool BaseEntryValidationStrategy::CheckFormat(const FieldPolicy& policy, const std::string& value) {
    switch (static_cast<std::uint32_t>(policy.fieldFormat)) {
    case field_format::None:
    case field_format::FilePath:
        return true;
    case field_format::IntegerPair:
        return GetStringUtils()->IsIntegerPair(value);
    case field_format::Email:
        return GetStringUtils()->IsEmail(value);
    case field_format::RestrictedText:
        return GetStringUtils()->HasAllowedCharacters(value);
    case field_format::Url:
        return GetStringUtils()->IsUrl(value);
    default:
        throw UnsupportedPolicyException();
    }
}

bool BaseEntryValidationStrategy::CheckUniqueness(const FieldPolicy& policy, const std::string& value,
                                                  const UniquenessCheck& first, const UniquenessCheck& second,
                                                  const UniquenessCheck& third) {
    return DispatchUniqueness(policy, value, first, second, third);
}

}  // namespace vlt::validator
