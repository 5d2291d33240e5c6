#pragma once

#include <cstdint>
#include <stdexcept>

namespace vlt::crypto::sqlite {

// Codes of the vault's storage layer, beside the database engine's own result codes.
constexpr std::int32_t kInvalidArguments = 1001;      // "Invalid arguments"
constexpr std::int32_t kCodecNotSet = 1002;           // "A crypto codec isn't set"
constexpr std::int32_t kIncorrectPassword = 1003;     // "Incorrect database password"
constexpr std::int32_t kInvalidAccessToken = 1004;    // engine text: "unknown error"

// Engine result codes this layer raises itself (SQLite's numbering).
constexpr std::int32_t kSqliteError = 1;
constexpr std::int32_t kSqliteInternal = 2;
constexpr std::int32_t kSqliteNoMem = 7;
constexpr std::int32_t kSqliteIoErr = 10;
constexpr std::int32_t kSqliteCorrupt = 11;
constexpr std::int32_t kSqliteCantOpen = 14;
constexpr std::int32_t kSqliteIoErrRead = 10 | (1 << 8);
constexpr std::int32_t kSqliteIoErrShortRead = 10 | (2 << 8);
constexpr std::int32_t kSqliteIoErrWrite = 10 | (3 << 8);
constexpr std::int32_t kSqliteIoErrFsync = 10 | (4 << 8);
constexpr std::int32_t kSqliteIoErrDirFsync = 10 | (5 << 8);
constexpr std::int32_t kSqliteIoErrDelete = 10 | (10 << 8);

// The text of a code: for 1001 to 1003 this layer's texts, for every other code (1004
// included) the engine's English error string, "unknown error" for a code it does not
// define. Never fails; the text is static.
const char* GetSQLiteErrorText(std::int32_t code) noexcept;

// The storage error: an engine result code or one of this layer's codes, with the text
// GetSQLiteErrorText gives for it.
class SQLite3Exception : public std::logic_error {
public:
    explicit SQLite3Exception(std::int32_t code) : std::logic_error(GetSQLiteErrorText(code)), m_code(code) {}

    std::int32_t GetCode() const noexcept { return m_code; }

private:
    std::int32_t m_code;
};

}  // namespace vlt::crypto::sqlite
