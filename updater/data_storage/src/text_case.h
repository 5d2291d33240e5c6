// Case conversion of the ISO 9660 image code: names are lower-cased when read from the
// ISO name space and upper-cased when written into it.
#pragma once

#include <string>

namespace iso9660 {

// Walk the text character by character in the current C locale's multibyte encoding and
// replace each character by its lower-case (upper-case) form. The walk stops at the end
// of the text or at the first character that does not decode or whose other-case form
// does not encode; the rest is kept as it is. A mapped form may have another byte length.
void ToLowerInPlace(std::string& text);
void ToUpperInPlace(std::string& text);

}  // namespace iso9660
