#include "dao/search_matching.h"

#include <locale>

#include <boost/algorithm/string/predicate.hpp>

#include "dao/search_types.h"

namespace vlt::dao {

bool Matches(const std::string& value, const std::string& text, std::uint32_t options) {
    if (text.empty() || value.empty()) {
        return false;
    }
    if ((options & SearchOptions::WholeValue) != 0 && value.size() != text.size()) {
        return false;
    }
    if ((options & SearchOptions::CaseInsensitive) != 0) {
        // The classic locale folds exactly the ASCII letters, whatever locale the process
        // has made global; a single-byte locale of another kind would fold bytes of UTF-8
        // sequences and let different characters match.
        return boost::algorithm::icontains(value, text, std::locale::classic());
    }
    return boost::algorithm::contains(value, text);
}

}  // namespace vlt::dao
