#pragma once

#include <cstdint>
#include <string>

namespace vlt::dao {

// The record search's test of one field value against the searched text, both UTF-8 bytes:
// true when text occurs in value as one contiguous run. With SearchOptions::WholeValue the
// run must be the whole value; with SearchOptions::CaseInsensitive the ASCII letters a-z and
// A-Z match regardless of case, while every other byte (those of multi-byte UTF-8 sequences
// among them) must be equal. An empty text matches no value and an empty value no text.
bool Matches(const std::string& value, const std::string& text, std::uint32_t options);

}  // namespace vlt::dao
