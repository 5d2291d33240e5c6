// What the entity validator answers: field policies, the result of checking one field value,
// and the failed fields of a whole entity with the key path of each.
#pragma once

#include <cstdint>
#include <vector>

#include "validator/key_path.h"

namespace vlt::validator {

// The result of checking one field value. The business logic maps the values one to one
// onto its own entity validation results.
namespace validation_result {
enum Type : std::int32_t {
    Valid = 0,
    InvalidFormat = 1,
    // Defined for the business logic and the user interface; the validator never answers it.
    Required = 2,
    TooShort = 3,
    TooLong = 4,
    NotUnique = 5,
};
}  // namespace validation_result

// The format check of a field (vlt::validator::IStringUtils, validator/string_utils.h).
namespace field_format {
enum Type : std::int32_t {
    None = 0,
    // Two optionally negative integers of 1 to 10 digits joined by "|".
    IntegerPair = 1,
    // 1 to 255 bytes containing "@".
    Email = 2,
    // Word characters, the blank and a fixed set of punctuation only.
    RestrictedText = 3,
    // An optional scheme, then a host with at least one dot.
    Url = 4,
    // Accepted without a check.
    FilePath = 5,
};
}  // namespace field_format

// Lengths count bytes of the UTF-8 text (of the value for a byte value), compared unsigned.
struct FieldPolicy {
    std::uint32_t minLength = 0;
    std::uint32_t maxLength = 0;
    field_format::Type fieldFormat = field_format::None;
    // 0: no uniqueness rule; 1 to 3: the first, second or third uniqueness check that the
    // entity kind's validation strategy supplies must hold.
    std::uint32_t fieldUniqueness = 0;
};

// One failed field: never Valid in a returned list.
struct FieldValidationResult {
    validation_result::Type validationResult = validation_result::Valid;
    KeyPath keyPath;
};

}  // namespace vlt::validator
