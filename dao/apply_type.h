#pragma once

#include <cstdint>

namespace vlt::dao {

// Which url_parts column must equal the same part of a page's URL for a web account to
// apply to the page; stored in web_sites.apply_type. A smaller value is a more specific
// match. The numbers are those of the business layer's URL apply type.
struct UrlApplyType {
    enum Type : std::int32_t {
        Page = 0,
        Folder = 1,
        DomainLevel7 = 2,
        DomainLevel6 = 3,
        DomainLevel5 = 4,
        DomainLevel4 = 5,
        DomainLevel3 = 6,
        DomainLevel2 = 7,
    };
};

// How an application account's path is matched; stored in applications.apply_type. The data
// access stores and compares the number only; the business layer gives the two values their
// meaning.
struct PathApplyType {
    enum Type : std::int32_t {
        Path = 0,
        Folder = 1,
    };
};

}  // namespace vlt::dao
