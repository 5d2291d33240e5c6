#include "crypto/impl/sqlite3_exception.h"

#include <iterator>

namespace vlt::crypto::sqlite {
namespace {

// This layer's own texts, indexed by code - 1001.
const char* const kLayerTexts[] = {
    "Invalid arguments",
    "A crypto codec isn't set",
    "Incorrect database password",
};

// The database engine's English texts of its primary result codes, indexed by code; an
// empty entry is a code the engine gives no text of its own ("unknown error"). This unit
// carries them so that the crypto layer does not depend on the engine.
const char* const kEngineTexts[] = {
    /* 0  */ "not an error",
    /* 1  */ "SQL logic error",
    /* 2  */ nullptr,
    /* 3  */ "access permission denied",
    /* 4  */ "query aborted",
    /* 5  */ "database is locked",
    /* 6  */ "database table is locked",
    /* 7  */ "out of memory",
    /* 8  */ "attempt to write a readonly database",
    /* 9  */ "interrupted",
    /* 10 */ "disk I/O error",
    /* 11 */ "database disk image is malformed",
    /* 12 */ "unknown operation",
    /* 13 */ "database or disk is full",
    /* 14 */ "unable to open database file",
    /* 15 */ "locking protocol",
    /* 16 */ nullptr,
    /* 17 */ "database schema has changed",
    /* 18 */ "string or blob too big",
    /* 19 */ "constraint failed",
    /* 20 */ "datatype mismatch",
    /* 21 */ "bad parameter or other API misuse",
    /* 22 */ nullptr,
    /* 23 */ "authorization denied",
    /* 24 */ nullptr,
    /* 25 */ "column index out of range",
    /* 26 */ "file is not a database",
    /* 27 */ "notification message",
    /* 28 */ "warning message",
};

constexpr std::int32_t kRow = 100;
constexpr std::int32_t kDone = 101;
constexpr std::int32_t kAbortRollback = 4 | (2 << 8);

}  // namespace

const char* GetSQLiteErrorText(std::int32_t code) noexcept {
    if (code >= kInvalidArguments && code < kInvalidArguments + static_cast<std::int32_t>(std::size(kLayerTexts))) {
        return kLayerTexts[code - kInvalidArguments];
    }
    switch (code) {
        case kRow:
            return "another row available";
        case kDone:
            return "no more rows available";
        case kAbortRollback:
            return "abort due to ROLLBACK";
        default:
            break;
    }
    // Extended codes carry their primary code in the low byte.
    const std::int32_t primary = code & 0xff;
    if (primary < static_cast<std::int32_t>(std::size(kEngineTexts)) && kEngineTexts[primary] != nullptr) {
        return kEngineTexts[primary];
    }
    return "unknown error";
}

}  // namespace vlt::crypto::sqlite
