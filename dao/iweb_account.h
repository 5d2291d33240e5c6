#pragma once

#include <string>

#include "dao/apply_type.h"
#include "dao/iaccount.h"

namespace vlt::dao {

// A web account: an account whose target is a web site. Beside the account's rows it keeps a
// web_sites row (the URL exactly as set and its apply type) and a url_parts row (the same URL
// cut into the parts that a page's address is matched against, dao/url_parts.h).
class IWebAccount : public IAccount {
public:
    // Stored and returned as given, also outside 0..7.
    virtual UrlApplyType::Type GetUrlApplyType() const = 0;
    virtual void SetUrlApplyType(UrlApplyType::Type type) = 0;
    virtual std::string GetUrl() const = 0;
    // Keeps the URL and recomputes its URL parts (all empty when the URL does not parse),
    // then stamps; written by Flush.
    virtual void SetUrl(const std::string& url) = 0;
};

}  // namespace vlt::dao
