#pragma once

// The page of the URL-parts builder of the accounts replayed literally from its rules, the
// oracle that the URL-parts test and fuzz target compare the builder with: the scheme and a
// leading "www." (any case) dropped, one trailing "/" dropped, then each dot-segment pass
// replaces its leftmost occurrence from the first "/" (after a second "://" when there is
// one) and searches again until none is left. Quadratic, so only for short texts.

#include <cstddef>
#include <string>

namespace url_parts_test {

inline std::string LiteralPage(const std::string& url) {
    std::size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    if (url.size() >= start + 4) {
        std::string www = url.substr(start, 4);
        for (char& c : www) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (www == "www.") start += 4;
    }
    std::size_t end = url.size();
    if (!url.empty() && url.back() == '/') --end;
    std::string text = end > start ? url.substr(start, end - start) : std::string();

    std::size_t from = text.find("://");
    from = from == std::string::npos ? 0 : from + 3;
    const std::size_t p = text.find('/', from);
    if (p == std::string::npos) return text;
    for (std::size_t r; (r = text.find("/./", p)) != std::string::npos;) text.replace(r, 3, "/");
    for (std::size_t r; (r = text.find("/../", p)) != std::string::npos;) {
        const std::size_t s = r > p ? text.rfind('/', r - 1) : r;
        text.replace(s, r + 4 - s, "/");
    }
    return text;
}

}  // namespace url_parts_test
