// The secure memo and bookmark validators over a vault: whole entities, single fields,
// policies, name uniqueness and the key paths they refuse.

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "dao/ibookmark.h"
#include "dao/ibookmarks_database.h"
#include "dao/igroup.h"
#include "dao/isecure_memo.h"
#include "dao/isecure_memos_database.h"
#include "validator/bookmarks_validator_impl.h"
#include "validator/secure_memos_validator_impl.h"
#include "validator/validator_exceptions.h"
#include "validator_test_support.h"

namespace {

using namespace vlt::validator;
using validator_test::Path;
namespace result = validation_result;

using validator_test::Flat;
using Flat_t = validator_test::FlatResults;

class MemoBookmarkValidatorsTest : public validator_test::VaultFixture {
protected:
    boost::shared_ptr<vlt::dao::ISecureMemo> Memo(const std::string& name, const std::string& content = "") {
        auto memo = m_dao->GetSecureMemosDatabase()->CreateSecureMemo(name, {}, {});
        if (!content.empty()) {
            memo->SetContent(content);
            memo->Flush();
        }
        return memo;
    }
    boost::shared_ptr<vlt::dao::IGroup> MemoGroup(const std::string& name) {
        return m_dao->GetSecureMemosDatabase()->CreateSecureMemoGroup({}, name, {});
    }
    boost::shared_ptr<vlt::dao::IBookmark> Bookmark(const std::string& name, const std::string& url) {
        auto bookmark = m_dao->GetBookmarksDatabase()->CreateBookmark(name, {}, {});
        bookmark->SetUrl(url);
        bookmark->Flush();
        return bookmark;
    }
    boost::shared_ptr<vlt::dao::IGroup> BookmarkGroup(const std::string& name) {
        return m_dao->GetBookmarksDatabase()->CreateBookmarkGroup({}, name, {});
    }
    static void MarkDeleted(const boost::shared_ptr<vlt::dao::IDatabaseEntry>& entry) {
        entry->SetDeleted(true);
        entry->Flush();
    }

    const boost::shared_ptr<SecureMemosValidatorImpl> m_memos = boost::make_shared<SecureMemosValidatorImpl>(m_dao);
    const boost::shared_ptr<BookmarksValidatorImpl> m_bookmarks = boost::make_shared<BookmarksValidatorImpl>(m_dao);
};

TEST_F(MemoBookmarkValidatorsTest, WholeMemoListsFailedFieldsInNameOrder) {
    EXPECT_TRUE(m_memos->Validate(Memo("valid", std::string(4096, 'c'))).empty());
    EXPECT_EQ(Flat(m_memos->Validate(Memo("", std::string(4097, 'c')))),
              (Flat_t{{"content", result::TooLong}, {"name", result::TooShort}}));
    Memo("twin");
    EXPECT_EQ(Flat(m_memos->Validate(Memo("twin"))), (Flat_t{{"name", result::NotUnique}}));
}

TEST_F(MemoBookmarkValidatorsTest, MemoNameUniqueness) {
    const auto memo = Memo("mine");
    MarkDeleted(Memo("gone"));
    MemoGroup("group name");
    Memo("Case");
    struct Case {
        std::string candidate;
        result::Type expected;
    };
    for (const Case& c : std::vector<Case>{{"mine", result::Valid},
                                          {"gone", result::Valid},
                                          {"group name", result::Valid},
                                          {"case", result::Valid},
                                          {"Case", result::NotUnique},
                                          {"", result::TooShort},
                                          {std::string(257, 'n'), result::TooLong}})
        EXPECT_EQ(m_memos->ValidateField(memo, Path("name"), c.candidate), c.expected) << c.candidate;

    // Two others with the name, or the memo itself and another one.
    Memo("pair");
    Memo("pair");
    EXPECT_EQ(m_memos->ValidateField(memo, Path("name"), "pair"), result::NotUnique);
    const auto own = Memo("doubled");
    Memo("doubled");
    EXPECT_EQ(m_memos->ValidateField(own, Path("name"), "doubled"), result::NotUnique);
}

TEST_F(MemoBookmarkValidatorsTest, GroupNames) {
    // Memo group names are unique among memo groups, bookmark group names need not be.
    MemoGroup("shared");
    EXPECT_EQ(Flat(m_memos->Validate(MemoGroup("shared"))), (Flat_t{{"name", result::NotUnique}}));
    BookmarkGroup("shared");
    EXPECT_TRUE(m_bookmarks->Validate(BookmarkGroup("shared")).empty());
    EXPECT_EQ(Flat(m_bookmarks->Validate(BookmarkGroup(""))), (Flat_t{{"name", result::TooShort}}));
    // The memos' root group is called "Root".
    EXPECT_EQ(m_memos->ValidateField(MemoGroup("g"), Path("name"), "Root"), result::NotUnique);
}

TEST_F(MemoBookmarkValidatorsTest, Bookmarks) {
    const auto bookmark = Bookmark("site", "https://example.com");
    EXPECT_TRUE(m_bookmarks->Validate(bookmark).empty());
    EXPECT_EQ(Flat(m_bookmarks->Validate(Bookmark("site", "nodot"))),
              (Flat_t{{"name", result::NotUnique}, {"url", result::InvalidFormat}}));
    EXPECT_EQ(Flat(m_bookmarks->Validate(Bookmark("other", ""))), (Flat_t{{"url", result::TooShort}}));

    const std::string url2048 = "example.com/" + std::string(2048 - 12, 'p');
    struct Case {
        std::string url;
        result::Type expected;
    };
    for (const Case& c : std::vector<Case>{{url2048, result::Valid},
                                          {url2048 + "p", result::TooLong},
                                          {"", result::TooShort},
                                          {"https://localhost", result::InvalidFormat}})
        EXPECT_EQ(m_bookmarks->ValidateField(bookmark, Path("url"), c.url), c.expected) << c.url.size();
    // Bookmark and memo names live apart.
    Memo("memo name");
    EXPECT_EQ(m_bookmarks->ValidateField(bookmark, Path("name"), "memo name"), result::Valid);
}

TEST_F(MemoBookmarkValidatorsTest, Policies) {
    const auto memo = Memo("m");
    const auto bookmark = Bookmark("b", "a.b");
    const auto expect = [](const FieldPolicy& p, std::uint32_t min, std::uint32_t max, field_format::Type f,
                           std::uint32_t u) {
        EXPECT_EQ(p.minLength, min);
        EXPECT_EQ(p.maxLength, max);
        EXPECT_EQ(p.fieldFormat, f);
        EXPECT_EQ(p.fieldUniqueness, u);
    };
    expect(m_memos->GetFieldPolicy(memo, Path("content")), 0, 4096, field_format::None, 0);
    expect(m_memos->GetFieldPolicy(MemoGroup("g"), Path("name")), 1, 256, field_format::None, 1);
    expect(m_bookmarks->GetFieldPolicy(bookmark, Path("url")), 1, 2048, field_format::Url, 0);
    expect(m_bookmarks->GetFieldPolicy(BookmarkGroup("g"), Path("name")), 1, 256, field_format::None, 0);
}

TEST_F(MemoBookmarkValidatorsTest, KeyPathsThatDoNotFit) {
    const auto memo = Memo("m");
    const auto memoGroup = MemoGroup("g");
    const auto bookmark = Bookmark("b", "a.b");
    const auto bookmarkGroup = BookmarkGroup("g");
    const KeyPath empty;
    KeyPath two = Path("name");
    two.components.push_back({"name", {}});

    EXPECT_THROW(m_memos->GetFieldPolicy(memo, empty), InvalidPathException);
    EXPECT_THROW(m_memos->ValidateField(memo, empty, "x"), InvalidPathException);
    EXPECT_THROW(m_memos->GetFieldPolicy(memo, Path("title")), InvalidPathException);
    EXPECT_THROW(m_memos->ValidateField(memo, Path("title"), "x"), InvalidPathException);
    EXPECT_THROW(m_memos->ValidateField(memoGroup, Path("content"), "x"), InvalidPathException);
    EXPECT_THROW(m_bookmarks->GetFieldPolicy(bookmarkGroup, Path("url")), InvalidPathException);
    EXPECT_THROW(m_memos->GetFieldPolicy(memo, two), UnsupportedOperationException);
    EXPECT_THROW(m_memos->ValidateField(memoGroup, two, "x"), UnsupportedOperationException);
    EXPECT_THROW(m_bookmarks->ValidateField(bookmark, two, "x"), UnsupportedOperationException);
    EXPECT_THROW(m_bookmarks->GetFieldPolicy(bookmarkGroup, two), UnsupportedOperationException);

    // Attributes are ignored.
    KeyPath withGuid = Path("name");
    withGuid.components[0].attributes["guid"] = memo->GetGuid();
    EXPECT_EQ(m_memos->ValidateField(memo, withGuid, "m"), result::Valid);
}

}  // namespace
