// The URL-parts builder: the eight parts of a table of URLs covering each rule, the syntax
// errors, the untouched guid, and the page against a literal replay of the dot-segment rules
// on random texts.

#include <cstddef>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "dao/url_parts.h"
#include "url_parts_literal_page.h"

namespace {

using url_parts_test::LiteralPage;
using vlt::dao::accounts::UrlParts;

struct Case {
    const char* url;
    bool parsed;
    const char* page;
    const char* folder;
    // domain_level2 .. domain_level7
    const char* levels[6];
};

const Case kCases[] = {
    // Scheme, "www." and trailing "/" removed; query kept in the page, not in the folder.
    {"https://www.A.b.c/x/y/z.html?q=1", true, "A.b.c/x/y/z.html?q=1", "A.b.c/x/y", {"b.c", "A.b.c", "", "", "", ""}},
    {"https://www.Example.com/", true, "Example.com", "", {"Example.com", "", "", "", "", ""}},
    {"http://mail.shop.example.com/a/b/c.html?x=1", true, "mail.shop.example.com/a/b/c.html?x=1",
     "mail.shop.example.com/a/b", {"example.com", "shop.example.com", "mail.shop.example.com", "", "", ""}},
    {"https://WWW.a.b/", true, "a.b", "", {"a.b", "", "", "", "", ""}},
    {"a.b", true, "a.b", "", {"a.b", "", "", "", "", ""}},
    {"WWW.example.com/x", true, "example.com/x", "", {"example.com", "", "", "", "", ""}},
    {"www.www.a.b", true, "www.a.b", "", {"a.b", "www.a.b", "", "", "", ""}},
    {"wwwx.a.b", true, "wwwx.a.b", "", {"a.b", "wwwx.a.b", "", "", "", ""}},
    // Host and port without a path; a host without dots has no domain level.
    {"h.a.b.c:8080/", true, "h.a.b.c:8080", "", {"b.c", "a.b.c", "h.a.b.c", "", "", ""}},
    {"localhost", true, "localhost", "", {"", "", "", "", "", ""}},
    {"x.y/index.html", true, "x.y/index.html", "", {"x.y", "", "", "", "", ""}},
    {"https://a.b/x/", true, "a.b/x", "", {"a.b", "", "", "", "", ""}},
    {"https://a.b/x/y/", true, "a.b/x/y", "a.b/x", {"a.b", "", "", "", "", ""}},
    {"example.com//", true, "example.com/", "", {"example.com", "", "", "", "", ""}},
    // Letter case, port, user information, query and fragment.
    {"A.b", true, "A.b", "", {"A.b", "", "", "", "", ""}},
    {"https://a.b:8443/x/y", true, "a.b:8443/x/y", "a.b:8443/x", {"a.b", "", "", "", "", ""}},
    {"https://u:p@a.b/x/y", true, "u:p@a.b/x/y", "a.b/x", {"a.b", "", "", "", "", ""}},
    {"a.b/c/d#e/f", true, "a.b/c/d#e/f", "a.b/c", {"a.b", "", "", "", "", ""}},
    {"a.b/c?d/e", true, "a.b/c?d/e", "", {"a.b", "", "", "", "", ""}},
    {"http://o'neil.example.com/a'b/c", true, "o'neil.example.com/a'b/c", "o'neil.example.com/a'b",
     {"example.com", "o'neil.example.com", "", "", "", ""}},
    // Dot segments.
    {"http://x.y/p/./q/../r/s", true, "x.y/p/r/s", "x.y/p/r", {"x.y", "", "", "", "", ""}},
    {"example.com/a/./b/../c", true, "example.com/a/c", "example.com/a", {"example.com", "", "", "", "", ""}},
    {"a.b/././c", true, "a.b/c", "", {"a.b", "", "", "", "", ""}},
    {"a.b/../c", true, "a.b/c", "", {"a.b", "", "", "", "", ""}},
    {"a.b/x/../../c", true, "a.b/c", "", {"a.b", "", "", "", "", ""}},
    {"a.b/x/..", true, "a.b/x/..", "a.b/x", {"a.b", "", "", "", "", ""}},
    {"a.b/x/../", true, "a.b/x/..", "a.b/x", {"a.b", "", "", "", "", ""}},
    {"a.b/x/../y?q=/./z/../w", true, "a.b/y?q=/w", "", {"a.b", "", "", "", "", ""}},
    // A second "://" starts the dot segments after it.
    {"http://a.b/x/../y?r=http://c.d/./e/../f", true, "a.b/x/../y?r=http://c.d/f", "a.b/x/..",
     {"a.b", "", "", "", "", ""}},
    // Domain levels 2 to 7; empty labels count.
    {"a.b.c.d.e.f.g.h", true, "a.b.c.d.e.f.g.h", "",
     {"g.h", "f.g.h", "e.f.g.h", "d.e.f.g.h", "c.d.e.f.g.h", "b.c.d.e.f.g.h"}},
    {"b.c.d.e.f.g.h/", true, "b.c.d.e.f.g.h", "",
     {"g.h", "f.g.h", "e.f.g.h", "d.e.f.g.h", "c.d.e.f.g.h", "b.c.d.e.f.g.h"}},
    {"a..b", true, "a..b", "", {".b", "a..b", "", "", "", ""}},
    // IPv6 host: the folder starts inside the brackets.
    {"[::1]:8080/a/b", true, "[::1]:8080/a/b", "::1]:8080/a", {"", "", "", "", "", ""}},
    // "url:" stays in the page; the host is read after it.
    {"url:x.y/a/b", true, "url:x.y/a/b", "x.y/a", {"x.y", "", "", "", "", ""}},
    {"URL:x.y", true, "URL:x.y", "", {"x.y", "", "", "", "", ""}},
    {"url:", true, "url:", "", {"", "", "", "", "", ""}},
    // No host: the absent host sits at the start of the page.
    {"mailto:x", true, "mailto:x", "", {"", "", "", "", "", ""}},
    {"x:y/z", true, "x:y/z", "x:y", {"", "", "", "", "", ""}},
    // Nothing left.
    {"", true, "", "", {"", "", "", "", "", ""}},
    {"http://www./", true, "", "", {"", "", "", "", "", ""}},
    {"/", true, "", "", {"", "", "", "", "", ""}},
    // Syntax errors: everything empty.
    {"http://:8080/x", false, "", "", {"", "", "", "", "", ""}},
    {"http://[::1/x", false, "", "", {"", "", "", "", "", ""}},
    {"a.b:", false, "", "", {"", "", "", "", "", ""}},
    {"user@/x", false, "", "", {"", "", "", "", "", ""}},
    {"https://p:q@/", false, "", "", {"", "", "", "", "", ""}},
    {"url:[x", false, "", "", {"", "", "", "", "", ""}},
};

TEST(UrlPartsTest, EightPartsOfEachUrl) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.url);
        UrlParts parts;
        parts.guid = "guid";
        parts.page = parts.folder = parts.domain_level2 = parts.domain_level7 = "stale";
        EXPECT_EQ(vlt::dao::FillUrlParts(c.url, parts), c.parsed);
        EXPECT_EQ(parts.guid, "guid");
        EXPECT_EQ(parts.page, c.page);
        EXPECT_EQ(parts.folder, c.folder);
        EXPECT_EQ(parts.domain_level2, c.levels[0]);
        EXPECT_EQ(parts.domain_level3, c.levels[1]);
        EXPECT_EQ(parts.domain_level4, c.levels[2]);
        EXPECT_EQ(parts.domain_level5, c.levels[3]);
        EXPECT_EQ(parts.domain_level6, c.levels[4]);
        EXPECT_EQ(parts.domain_level7, c.levels[5]);

        // The web account's name for the builder gives the same parts.
        UrlParts again;
        EXPECT_EQ(vlt::dao::ParseUrlParts(c.url, again), c.parsed);
        EXPECT_EQ(again.page, parts.page);
        EXPECT_EQ(again.folder, parts.folder);
    }
}

TEST(UrlPartsTest, ClearLeavesGuid) {
    UrlParts parts{"g", "p", "f", "7", "6", "5", "4", "3", "2"};
    vlt::dao::ClearUrlParts(parts);
    EXPECT_EQ(parts.guid, "g");
    for (const std::string* part : {&parts.page, &parts.folder, &parts.domain_level7, &parts.domain_level6,
                                    &parts.domain_level5, &parts.domain_level4, &parts.domain_level3,
                                    &parts.domain_level2}) {
        EXPECT_EQ(*part, "");
    }
}

TEST(UrlPartsTest, PageMatchesTheLiteralRulesOnRandomTexts) {
    static const char kAlphabet[] = "/./../a:wW";
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> length(0, 24);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
    for (int i = 0; i < 50000; ++i) {
        std::string url;
        for (std::size_t n = length(random); n > 0; --n) url += kAlphabet[pick(random)];
        UrlParts parts;
        if (vlt::dao::FillUrlParts(url, parts)) {
            ASSERT_EQ(parts.page, LiteralPage(url)) << url;
        } else {
            ASSERT_EQ(parts.page, "") << url;
        }
    }
}

}  // namespace
