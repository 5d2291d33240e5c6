// Removal marks entries deleted; removing a group first moves its entries, quietly, to the
// root group of the family. Over a vault file, for the three group families.
#include "bl/entity_deleter.h"

#include <algorithm>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "code_contracts/exceptions/invariant_violation_exception.h"
#include "dao/iaccount_login.h"
#include "dao/iidentity.h"
#include "code_contracts/exceptions/null_pointer_exception.h"
#include "vault_fixture.h"

namespace {

using bl_test::LongAgo;
using bl_test::MarkSynchronizedLongAgo;
using vlt::dao::Guid;

struct WebFamily {
    static auto Database(bl_test::VaultFixture& v) { return v.accounts; }
    static auto CreateGroup(bl_test::VaultFixture& v) {
        return v.accounts->CreateWebAccountGroup(vlt::dao::RootWebAccountGroupGuid(), "group", Guid{});
    }
    static auto CreateChild(bl_test::VaultFixture& v, const Guid& group) {
        return v.accounts->CreateWebAccount("account", group, Guid{});
    }
    static auto GetChild(bl_test::VaultFixture& v, const Guid& guid) { return v.accounts->GetWebAccount(guid); }
    static auto GetGroup(bl_test::VaultFixture& v, const Guid& guid) { return v.accounts->GetWebAccountGroup(guid); }
    static const Guid& Root() { return vlt::dao::RootWebAccountGroupGuid(); }
    template <class D, class G>
    static void Delete(const D& database, const G& group) {
        vlt::bl::helpers::DeleteWebAccountGroup(database, group);
    }
};

struct AppFamily {
    static auto Database(bl_test::VaultFixture& v) { return v.accounts; }
    static auto CreateGroup(bl_test::VaultFixture& v) {
        return v.accounts->CreateAppAccountGroup(vlt::dao::RootAppAccountGroupGuid(), "group", Guid{});
    }
    static auto CreateChild(bl_test::VaultFixture& v, const Guid& group) {
        return v.accounts->CreateAppAccount("account", group, Guid{});
    }
    static auto GetChild(bl_test::VaultFixture& v, const Guid& guid) { return v.accounts->GetAppAccount(guid); }
    static auto GetGroup(bl_test::VaultFixture& v, const Guid& guid) { return v.accounts->GetAppAccountGroup(guid); }
    static const Guid& Root() { return vlt::dao::RootAppAccountGroupGuid(); }
    template <class D, class G>
    static void Delete(const D& database, const G& group) {
        vlt::bl::helpers::DeleteAppAccountGroup(database, group);
    }
};

struct MemoFamily {
    static auto Database(bl_test::VaultFixture& v) { return v.memos; }
    static auto CreateGroup(bl_test::VaultFixture& v) {
        return v.memos->CreateSecureMemoGroup(vlt::dao::RootSecureMemoGroupGuid(), "group", Guid{});
    }
    static auto CreateChild(bl_test::VaultFixture& v, const Guid& group) {
        return v.memos->CreateSecureMemo("memo", group, Guid{});
    }
    static auto GetChild(bl_test::VaultFixture& v, const Guid& guid) { return v.memos->GetSecureMemo(guid); }
    static auto GetGroup(bl_test::VaultFixture& v, const Guid& guid) { return v.memos->GetSecureMemoGroup(guid); }
    static const Guid& Root() { return vlt::dao::RootSecureMemoGroupGuid(); }
    template <class D, class G>
    static void Delete(const D& database, const G& group) {
        vlt::bl::helpers::DeleteSecureMemoGroup(database, group);
    }
};

template <class Family>
class GroupDeleter : public bl_test::VaultFixture {};

using Families = ::testing::Types<WebFamily, AppFamily, MemoFamily>;
TYPED_TEST_SUITE(GroupDeleter, Families);

// Every entry, the one marked deleted too, lands in the root group with its old modification
// time and unsynchronized; the group is marked deleted, stamped now.
TYPED_TEST(GroupDeleter, MovesEveryEntryToTheRootGroupQuietly) {
    using F = TypeParam;
    auto group = F::CreateGroup(*this);
    const Guid groupGuid = group->GetGuid();
    auto kept = F::CreateChild(*this, groupGuid);
    auto deleted = F::CreateChild(*this, groupGuid);
    deleted->SetDeleted(true);
    deleted->Flush();
    MarkSynchronizedLongAgo(kept);
    MarkSynchronizedLongAgo(deleted);
    MarkSynchronizedLongAgo(group);
    auto other = F::CreateChild(*this, F::Root());
    MarkSynchronizedLongAgo(other);

    F::Delete(F::Database(*this), F::GetGroup(*this, groupGuid));

    for (const Guid& guid : {kept->GetGuid(), deleted->GetGuid()}) {
        const auto child = F::GetChild(*this, guid);
        ASSERT_TRUE(child);
        EXPECT_EQ(child->GetParentGroup(), F::Root());
        EXPECT_FALSE(child->IsSynchronized());
        EXPECT_EQ(child->GetModifiedTime(), LongAgo());
    }
    EXPECT_FALSE(F::GetChild(*this, kept->GetGuid())->IsDeleted());
    EXPECT_TRUE(F::GetChild(*this, deleted->GetGuid())->IsDeleted());
    const auto removed = F::GetGroup(*this, groupGuid);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->IsDeleted());
    EXPECT_FALSE(removed->IsSynchronized());
    EXPECT_GT(removed->GetModifiedTime(), LongAgo());
    EXPECT_EQ(removed->GetDeletedTime(), removed->GetModifiedTime());
    // An entry of another group is not touched.
    EXPECT_TRUE(F::GetChild(*this, other->GetGuid())->IsSynchronized());
}

TYPED_TEST(GroupDeleter, AnEmptyGroupIsOnlyMarkedDeleted) {
    using F = TypeParam;
    const Guid groupGuid = F::CreateGroup(*this)->GetGuid();
    auto other = F::CreateChild(*this, F::Root());
    MarkSynchronizedLongAgo(other);
    F::Delete(F::Database(*this), F::GetGroup(*this, groupGuid));
    EXPECT_TRUE(F::GetGroup(*this, groupGuid)->IsDeleted());
    EXPECT_TRUE(F::GetChild(*this, other->GetGuid())->IsSynchronized());
}

// A web account group that passes its calls on to a stored group, but lists one more entry,
// that cannot be found, after the first of its own.
class StrayEntryGroup : public vlt::dao::IWebAccountGroup {
public:
    StrayEntryGroup(boost::shared_ptr<vlt::dao::IWebAccountGroup> group, const Guid& stray)
        : m_group(std::move(group)), m_stray(stray) {}

    std::vector<Guid> GetChildEntries(bool skipDeleted) const override {
        std::vector<Guid> children = m_group->GetChildEntries(skipDeleted);
        children.insert(children.begin() + 1, m_stray);
        return children;
    }
    std::int32_t GetAccountType() const override { return m_group->GetAccountType(); }
    std::string GetName() const override { return m_group->GetName(); }
    void SetName(const std::string& name) override { m_group->SetName(name); }
    std::string GetComment() const override { return m_group->GetComment(); }
    void SetComment(const std::string& comment) override { m_group->SetComment(comment); }
    std::vector<Guid> GetChildGroups(bool skipDeleted) const override { return m_group->GetChildGroups(skipDeleted); }
    Guid GetParentGroup() const override { return m_group->GetParentGroup(); }
    void SetParentGroup(const Guid& group) override { m_group->SetParentGroup(group); }
    Guid GetGuid() const override { return m_group->GetGuid(); }
    void SetDeleted(bool deleted) override { m_group->SetDeleted(deleted); }
    bool IsDeleted() const override { return m_group->IsDeleted(); }
    void SetSynchronized(bool synchronized) override { m_group->SetSynchronized(synchronized); }
    bool IsSynchronized() const override { return m_group->IsSynchronized(); }
    vlt::dao::PosixTime GetModifiedTime() const override { return m_group->GetModifiedTime(); }
    void SetModifiedTime(const vlt::dao::PosixTime& time) override { m_group->SetModifiedTime(time); }
    vlt::dao::PosixTime GetDeletedTime() const override { return m_group->GetDeletedTime(); }
    void Flush() override { m_group->Flush(); }
    void Delete() override { m_group->Delete(); }
    bool HasKeyValue(const std::string& key) const override { return m_group->HasKeyValue(key); }
    std::string GetKeyValue(const std::string& key, const std::string& defaultValue) const override {
        return m_group->GetKeyValue(key, defaultValue);
    }
    std::vector<std::pair<std::string, std::string>> GetKeyValues() const override { return m_group->GetKeyValues(); }
    void SetKeyValue(const std::string& key, const std::string& value) override { m_group->SetKeyValue(key, value); }
    void RemoveKeyValue(const std::string& key) override { m_group->RemoveKeyValue(key); }

private:
    boost::shared_ptr<vlt::dao::IWebAccountGroup> m_group;
    Guid m_stray;
};

class Deleters : public bl_test::VaultFixture {};

// An entry that the group lists but that cannot be found stops the removal with the
// invariant; the entry before it moved, the one after it and the group stay as they were.
TEST_F(Deleters, AnEntryThatCannotBeFoundStopsTheRemoval) {
    const Guid groupGuid =
        accounts->CreateWebAccountGroup(vlt::dao::RootWebAccountGroupGuid(), "group", Guid{})->GetGuid();
    std::vector<Guid> entries = {accounts->CreateWebAccount("first", groupGuid, Guid{})->GetGuid(),
                                 accounts->CreateWebAccount("second", groupGuid, Guid{})->GetGuid()};
    std::sort(entries.begin(), entries.end());
    // An application account is no web account.
    const Guid stray = accounts->CreateAppAccount("stray", vlt::dao::RootAppAccountGroupGuid(), Guid{})->GetGuid();
    const auto group = boost::make_shared<StrayEntryGroup>(accounts->GetWebAccountGroup(groupGuid), stray);
    try {
        vlt::bl::helpers::DeleteWebAccountGroup(accounts, group);
        FAIL() << "no violation";
    } catch (const code_contracts::NullPointerException<code_contracts::InvariantViolationException>& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("Violated argument 'currentChild' at static void "
                            "vlt::bl::helpers::EntityGroupReplacer::ReplaceAllChildrenToRootGroup("),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("Description: unexpected null pointer"), std::string::npos) << text;
    }
    EXPECT_EQ(accounts->GetWebAccount(entries[0])->GetParentGroup(), vlt::dao::RootWebAccountGroupGuid());
    EXPECT_EQ(accounts->GetWebAccount(entries[1])->GetParentGroup(), groupGuid);
    EXPECT_FALSE(accounts->GetWebAccountGroup(groupGuid)->IsDeleted());
    EXPECT_EQ(accounts->GetAppAccount(stray)->GetParentGroup(), vlt::dao::RootAppAccountGroupGuid());
}

// Entries that are no groups are marked deleted and stored; their links and groups stay.
TEST_F(Deleters, PlainDeletersMarkTheRecordOnly) {
    auto group = memos->CreateSecureMemoGroup(vlt::dao::RootSecureMemoGroupGuid(), "group", Guid{});
    auto memo = memos->CreateSecureMemo("memo", group->GetGuid(), Guid{});
    auto account = accounts->CreateWebAccount("account", vlt::dao::RootWebAccountGroupGuid(), Guid{});
    auto app = accounts->CreateAppAccount("app", vlt::dao::RootAppAccountGroupGuid(), Guid{});
    auto login = accounts->CreateLogin("user", Guid{});
    const Guid link = accounts->CreateAccountLogin(account->GetGuid(), login->GetGuid(), Guid{})->GetGuid();
    auto identity = identities->CreateIdentity("identity", Guid{});
    for (const auto& record : std::initializer_list<boost::shared_ptr<vlt::dao::IDatabaseEntry>>{
             memo, account, app, login, identity})
        MarkSynchronizedLongAgo(record);

    vlt::bl::helpers::DeleteSecureMemo(memos, memo);
    vlt::bl::helpers::DeleteWebAccount(accounts, account);
    vlt::bl::helpers::DeleteAppAccount(accounts, app);
    vlt::bl::helpers::DeleteLogin(accounts, login);
    vlt::bl::helpers::DeleteIdentity(identities, identity);

    const boost::shared_ptr<vlt::dao::IDatabaseEntry> stored[] = {
        memos->GetSecureMemo(memo->GetGuid()), accounts->GetWebAccount(account->GetGuid()),
        accounts->GetAppAccount(app->GetGuid()), accounts->GetLogin(login->GetGuid()),
        identities->GetIdentity(identity->GetGuid())};
    for (const auto& record : stored) {
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->IsDeleted());
        EXPECT_FALSE(record->IsSynchronized());
        EXPECT_GT(record->GetModifiedTime(), LongAgo());
    }
    EXPECT_EQ(memos->GetSecureMemo(memo->GetGuid())->GetParentGroup(), group->GetGuid());
    EXPECT_FALSE(group->IsDeleted());
    // The links stay stored (the record layer marks those of a deleted account itself).
    EXPECT_EQ(accounts->GetWebAccount(account->GetGuid())->GetAccountLoginGuids(false), std::vector<Guid>{link});
    EXPECT_EQ(accounts->GetLogin(login->GetGuid())->GetAccountLinkGuids(false), std::vector<Guid>{link});
}

}  // namespace
