// Layout settings of a JSON storage document.
#pragma once

#include <cstdint>

namespace oxa {

struct JsonStorageSettings {
  // Negative: containers have no line breaks of their own. Zero or more: containers open
  // and close on lines of their own, and values inside an object are indented this much
  // further than its keys.
  std::int32_t blockIndent = 4;
  // Negative: no optional spaces. Zero or more: indentation per nesting level of entries,
  // and the single spaces of "{ ", " }", "[ ", " ]", ": " and after a comma.
  std::int32_t itemIndent = 2;
  // SetValue silently ignores a value named "unique_id".
  bool skipUniqueId = false;
  // Keys and values are separated by " => " (or "=>") instead of ": " (or ":").
  bool arrowSeparator = false;
};

}  // namespace oxa
