// The URL syntax parser: parts of valid URLs, the six structural faults, and the same
// results over UTF-16 text.

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "oxa/network/url_parser.h"

namespace {

using oxa::network::UrlParts;
using oxa::network::UrlSyntaxError;
namespace msg = oxa::network::url_syntax_messages;

constexpr std::size_t kPartCount = 8;

// What one parse gave: each part as offsets into the text, the four flags and the message
// of the syntax error (empty when there was none).
struct Outcome {
    std::array<std::pair<std::ptrdiff_t, std::ptrdiff_t>, kPartCount> ranges{};
    std::string flags;  // 'U' empty user name, 'P' empty password, 'Q' empty query, 'F' empty fragment
    std::string error;

    bool operator==(const Outcome&) const = default;
};

template <class String>
Outcome Parse(const String& text) {
    UrlParts<String> parts(text.begin());
    Outcome outcome;
    try {
        oxa::network::detail::ParseScheme(typename UrlParts<String>::Range(text.begin(), text.end()), parts);
    } catch (const UrlSyntaxError& e) {
        outcome.error = e.what();
    }
    const typename UrlParts<String>::Range* ranges[kPartCount] = {
        &parts.scheme, &parts.user_name, &parts.password, &parts.host,
        &parts.port,   &parts.path,      &parts.query,    &parts.fragment};
    for (std::size_t i = 0; i < kPartCount; ++i)
        outcome.ranges[i] = {ranges[i]->begin() - text.begin(), ranges[i]->end() - text.begin()};
    if (parts.empty_user_name) outcome.flags += 'U';
    if (parts.empty_password) outcome.flags += 'P';
    if (parts.empty_query) outcome.flags += 'Q';
    if (parts.empty_fragment) outcome.flags += 'F';
    return outcome;
}

std::u16string Widen(const std::string& text) {
    std::u16string wide;
    for (char c : text) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    return wide;
}

std::string Text(const std::string& url, std::pair<std::ptrdiff_t, std::ptrdiff_t> range) {
    return url.substr(static_cast<std::size_t>(range.first), static_cast<std::size_t>(range.second - range.first));
}

struct Case {
    const char* url;
    std::array<const char*, kPartCount> parts;  // scheme, user name, password, host, port, path, query, fragment
    const char* flags;
    const char* error;
};

// Parts of valid URLs (the error column empty) and the structural faults.
const Case kCases[] = {
    {"http://u@host:8080/a/b?q#f", {"http", "u", "", "host", "8080", "a/b", "q", "f"}, "", ""},
    {"https://user:pw@example.com:443/p/q.html?a=1&b=2#top",
     {"https", "user", "pw", "example.com", "443", "p/q.html", "a=1&b=2", "top"}, "", ""},
    {"host:8080/x", {"", "", "", "host", "8080", "x", "", ""}, "", ""},
    {"host:8080", {"", "", "", "host", "8080", "", "", ""}, "", ""},
    {"host:8080?x", {"host", "", "", "", "", "8080", "x", ""}, "", ""},
    {"host:80:90", {"host", "", "", "", "", "80:90", "", ""}, "", ""},
    {"x:y/z", {"x", "", "", "", "", "y/z", "", ""}, "", ""},
    {"1x:y", {"", "", "", "1x", "y", "", "", ""}, "", ""},
    {"urn:isbn:1", {"urn", "", "", "", "", "isbn:1", "", ""}, "", ""},
    {"javascript:void(0)", {"javascript", "", "", "", "", "void(0)", "", ""}, "", ""},
    // mailto: letters in any case, no authority, '@' stays in the path.
    {"mailto:a?b#c", {"mailto", "", "", "", "", "a", "b", "c"}, "", ""},
    {"MAILTO:x", {"MAILTO", "", "", "", "", "x", "", ""}, "", ""},
    {"MailTo:a@b", {"MailTo", "", "", "", "", "a@b", "", ""}, "", ""},
    {"mailto:", {"mailto", "", "", "", "", "", "", ""}, "", ""},
    {"mailtox:y", {"mailtox", "", "", "", "", "y", "", ""}, "", ""},
    // User information.
    {"a@b@host/p", {"", "b", "", "host", "", "p", "", ""}, "", ""},
    {"u:pw@h", {"", "u", "pw", "h", "", "", "", ""}, "", ""},
    {"u:@h", {"", "u", "", "h", "", "", "", ""}, "P", ""},
    {"@host", {"", "", "", "host", "", "", "", ""}, "U", ""},
    {"http://u:p:q@h/x@y", {"http", "u", "p:q", "h", "", "x@y", "", ""}, "", ""},
    {"http://@", {"http", "", "", "", "", "", "", ""}, "U", ""},
    // IPv6 literals.
    {"[::1]:8080/x", {"", "", "", "::1", "8080", "x", "", ""}, "", ""},
    {"http://[fe80::1%25en0]:8443/?", {"http", "", "", "fe80::1%25en0", "8443", "", "", ""}, "Q", ""},
    {"[::1]abc", {"", "", "", "::1", "", "", "", ""}, "", ""},
    {"http://[::1]:", {"http", "", "", "::1", "", "", "", ""}, "", ""},
    // Paths, queries and fragments.
    {"host/?#", {"", "", "", "host", "", "", "", ""}, "QF", ""},
    {"host#a?b", {"", "", "", "host", "", "", "", "a?b"}, "", ""},
    {"h?a#b?c", {"", "", "", "h", "", "", "a", "b?c"}, "", ""},
    {"h?", {"", "", "", "h", "", "", "", ""}, "Q", ""},
    {"h#", {"", "", "", "h", "", "", "", ""}, "F", ""},
    {"http://host?q", {"http", "", "", "host", "", "", "q", ""}, "", ""},
    {"ftp://host/dir/", {"ftp", "", "", "host", "", "dir/", "", ""}, "", ""},
    {"file:///etc/hosts", {"file", "", "", "", "", "etc/hosts", "", ""}, "", ""},
    {"http://host:/", {"http", "", "", "host", "", "", "", ""}, "", ""},
    {"://x", {"", "", "", "x", "", "", "", ""}, "", ""},
    // Bytes outside ASCII are compared as they are, never as letters or digits.
    {"http://h\xc3\xa9.fr/\xc3\xa9", {"http", "", "", "h\xc3\xa9.fr", "", "\xc3\xa9", "", ""}, "", ""},
    {"\xc3\xa9:x", {"", "", "", "\xc3\xa9", "x", "", "", ""}, "", ""},
    // Structural faults.
    {"", {}, "", msg::kNoAuthorityOrPath},
    {"http://", {"http", "", "", "", "", "", "", ""}, "", msg::kNoAuthorityOrPath},
    {":pw@h", {"", "", "pw", "", "", "", "", ""}, "U", msg::kPasswordWithoutUserName},
    {"u@", {"", "u", "", "", "", "", "", ""}, "", msg::kUserInfoWithoutHost},
    {"http://u:p@/x", {"http", "u", "p", "", "", "", "", ""}, "", msg::kUserInfoWithoutHost},
    {"[::1", {}, "", msg::kUnclosedIpv6Host},
    {"http://u@[", {"http", "u", "", "", "", "", "", ""}, "", msg::kUnclosedIpv6Host},
    {"host:", {"", "", "", "host", "", "", "", ""}, "", msg::kColonWithoutPort},
    {"about:", {"", "", "", "about", "", "", "", ""}, "", msg::kColonWithoutPort},
    {"[::1]:", {"", "", "", "::1", "", "", "", ""}, "", msg::kColonWithoutPort},
    {"://host:", {"", "", "", "host", "", "", "", ""}, "", msg::kColonWithoutPort},
    {":80", {"", "", "", "", "80", "", "", ""}, "", msg::kPortWithoutHost},
    {"http://:80/x", {"http", "", "", "", "80", "", "", ""}, "", msg::kPortWithoutHost},
};

TEST(UrlParser, PartsFlagsAndFaultsOfATableOfUrls) {
    for (const Case& c : kCases) {
        const std::string url = c.url;
        SCOPED_TRACE("url: " + url);
        const Outcome outcome = Parse(url);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.flags, c.flags);
        for (std::size_t i = 0; i < kPartCount; ++i)
            EXPECT_EQ(Text(url, outcome.ranges[i]), c.parts[i] ? c.parts[i] : "") << "part " << i;
        // The same code units as UTF-16 give the same positions, flags and fault.
        EXPECT_EQ(Parse(Widen(url)), outcome);
    }
}

// A caller that strips a prefix parses a sub-range of its text; absent parts stay where
// the caller put them and flags it set stay set.
TEST(UrlParser, FillsOnlyWhatTheTextHolds) {
    const std::string page = "url:host:8080";
    UrlParts<std::string> parts(page.begin());
    parts.empty_fragment = true;
    oxa::network::detail::ParseScheme(UrlParts<std::string>::Range(page.begin() + 4, page.end()), parts);

    EXPECT_EQ(std::string(parts.host.begin(), parts.host.end()), "host");
    EXPECT_EQ(std::string(parts.port.begin(), parts.port.end()), "8080");
    for (const auto* absent : {&parts.scheme, &parts.user_name, &parts.password, &parts.path, &parts.query,
                               &parts.fragment}) {
        EXPECT_EQ(absent->begin(), page.begin());
        EXPECT_EQ(absent->end(), page.begin());
    }
    EXPECT_TRUE(parts.empty_fragment);
    EXPECT_FALSE(parts.empty_user_name || parts.empty_password || parts.empty_query);
}

TEST(UrlParser, SyntaxErrorIsALogicError) {
    const std::string url = "http://";
    UrlParts<std::string> parts(url.begin());
    try {
        oxa::network::detail::ParseScheme(UrlParts<std::string>::Range(url.begin(), url.end()), parts);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_NE(dynamic_cast<const UrlSyntaxError*>(&e), nullptr);
        EXPECT_STREQ(e.what(), msg::kNoAuthorityOrPath);
    }
}

}  // namespace
