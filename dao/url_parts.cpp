#include "dao/url_parts.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "oxa/network/url_parser.h"

namespace vlt::dao {
namespace {

constexpr std::string_view kSchemeSeparator = "://";

// Whether text holds prefix at position at, ASCII letters compared without regard to case
// and every other character exactly (prefix is given in lower case).
bool HasPrefixIgnoringCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (at > text.size() || text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Resolves the dot segments of text from its first "/" after the first "://" (or its first
// "/" when it has no "://") on: first every "/./" becomes "/", then every "/../" becomes "/"
// together with the segment before it, never reaching before that first "/". Each pass
// replaces the leftmost occurrence again and again until none is left; a single
// left-to-right scan gives the same text, since a replacement only changes the end of what
// has been scanned and nothing before it holds an occurrence.
std::string ResolveDotSegments(std::string_view text) {
    const std::size_t separator = text.find(kSchemeSeparator);
    const std::size_t from = separator == std::string_view::npos ? 0 : separator + kSchemeSeparator.size();
    const std::size_t start = text.find('/', from);
    if (start == std::string_view::npos) return std::string(text);

    std::string single(text.substr(0, start));
    single.reserve(text.size());
    for (std::size_t i = start; i < text.size(); ++i) {
        single.push_back(text[i]);
        // "/./" at or after start: keep its first "/".
        while (single.size() >= start + 3 && EndsWith(single, "/./")) single.resize(single.size() - 2);
    }

    std::string result(single, 0, start);
    result.reserve(single.size());
    for (std::size_t i = start; i < single.size(); ++i) {
        result.push_back(single[i]);
        while (result.size() >= start + 4 && EndsWith(result, "/../")) {
            const std::size_t at = result.size() - 4;
            // Back to the "/" before the segment; a "/../" at start itself just becomes "/".
            const std::size_t segment = at > start ? result.rfind('/', at - 1) : at;
            result.resize(segment);
            result.push_back('/');
        }
    }
    return result;
}

// The page part of url.
std::string MakePage(const std::string& url) {
    const std::size_t separator = url.find(kSchemeSeparator);
    std::size_t start = separator == std::string::npos ? 0 : separator + kSchemeSeparator.size();
    if (HasPrefixIgnoringCase(url, start, "www.")) start += 4;
    std::size_t end = url.size();
    if (end > 0 && url[end - 1] == '/') --end;
    if (end <= start) return std::string();
    return ResolveDotSegments(std::string_view(url).substr(start, end - start));
}

// The last level labels of host, the whole host when it has exactly level labels, else
// empty. Empty labels count.
std::string DomainLevel(const std::vector<std::size_t>& dots, const std::string& host, std::size_t level) {
    if (dots.size() >= level) return host.substr(dots[dots.size() - level] + 1);
    if (dots.size() + 1 == level) return host;
    return std::string();
}

}  // namespace

bool FillUrlParts(const std::string& url, accounts::UrlParts& parts) {
    using Parsed = oxa::network::UrlParts<std::string>;

    const std::string page = MakePage(url);
    Parsed parsed(page.cbegin());
    // A leading "url:" stays in the page but is not parsed; nothing after it, or an empty
    // page, leaves every part empty.
    const auto textBegin = page.cbegin() + (HasPrefixIgnoringCase(page, 0, "url:") ? 4 : 0);
    if (textBegin != page.cend()) {
        try {
            oxa::network::detail::ParseScheme(Parsed::Range(textBegin, page.cend()), parsed);
        } catch (const oxa::network::UrlSyntaxError&) {
            ClearUrlParts(parts);
            return false;
        }
    }

    const std::string host(parsed.host.begin(), parsed.host.end());
    std::vector<std::size_t> dots;
    for (std::size_t i = 0; i < host.size(); ++i) {
        if (host[i] == '.') dots.push_back(i);
    }

    // Absent ranges sit at the start of the page, so a missing path never follows the host.
    std::string folder;
    const std::size_t hostBegin = static_cast<std::size_t>(parsed.host.begin() - page.cbegin());
    const std::size_t hostEnd = static_cast<std::size_t>(parsed.host.end() - page.cbegin());
    const std::size_t pathBegin = static_cast<std::size_t>(parsed.path.begin() - page.cbegin());
    if (hostEnd < pathBegin) {
        const std::string_view path = std::string_view(page).substr(pathBegin, parsed.path.size());
        const std::size_t lastSlash = path.rfind('/');
        if (lastSlash != std::string_view::npos) {
            folder.assign(page, hostBegin, pathBegin - hostBegin);
            folder.append(path.substr(0, lastSlash));
        }
    }

    parts.page = page;
    parts.folder = std::move(folder);
    parts.domain_level7 = DomainLevel(dots, host, 7);
    parts.domain_level6 = DomainLevel(dots, host, 6);
    parts.domain_level5 = DomainLevel(dots, host, 5);
    parts.domain_level4 = DomainLevel(dots, host, 4);
    parts.domain_level3 = DomainLevel(dots, host, 3);
    parts.domain_level2 = DomainLevel(dots, host, 2);
    return true;
}

void ClearUrlParts(accounts::UrlParts& parts) {
    parts.page.clear();
    parts.folder.clear();
    parts.domain_level7.clear();
    parts.domain_level6.clear();
    parts.domain_level5.clear();
    parts.domain_level4.clear();
    parts.domain_level3.clear();
    parts.domain_level2.clear();
}

}  // namespace vlt::dao
