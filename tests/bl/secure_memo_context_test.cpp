// The secure memo and memo group contexts as their clients reach them through the database
// context, over a vault file: memos and groups listed, read, added, changed and removed in
// the context's transactions, the root memo group standing behind the null GUID, and the
// memos of a removed group moving to the root memo group.
#include "bl/secure_memo_context_impl.h"
#include "bl/secure_memo_group_context_impl.h"

#include <algorithm>
#include <functional>
#include <typeinfo>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <gtest/gtest.h>

#include "bl/guid_conversion.h"
#include "dao/isecure_memos_database.h"
#include "dao/vault_schema.h"
#include "database_context_fixture.h"
#include "oxa/rtl/text_conversion.h"

namespace {

namespace entity = vlt::bl::entity;
using bl_test::UnknownGuid;
using bl_test::Utf16;
using vlt::bl::IDatabaseContext;
using vlt::bl::helpers::ToDaoGuid;
using vlt::bl::helpers::ToEntityGuid;
using Memos = oxa::types::vector_t<entity::SecureMemoEntity>;
using Groups = oxa::types::vector_t<entity::SecureMemoGroupEntity>;
using Calls = std::vector<std::pair<const char*, std::function<oxa::result_t()>>>;

oxa::guid_t RootGroup() { return ToEntityGuid(vlt::dao::RootSecureMemoGroupGuid()); }

entity::SecureMemoEntity NewMemo(const std::string& name, const std::string& content,
                                 const oxa::guid_t& parent = oxa::guid_t{}) {
    entity::SecureMemoEntity memo;
    memo.name = Utf16(name);
    memo.content = Utf16(content);
    memo.parentGroupGuid = parent;
    return memo;
}

std::vector<oxa::guid_t> GuidsOf(const Memos& memos) {
    std::vector<oxa::guid_t> guids;
    for (const auto& memo : memos) guids.push_back(memo.guid);
    return guids;
}

class SecureMemoContext : public bl_test::DatabaseContextFixture {
protected:
    void SetUp() override {
        DatabaseContextFixture::SetUp();
        memos = Get(&IDatabaseContext::GetSecureMemoContext);
        groups = Get(&IDatabaseContext::GetSecureMemoGroupContext);
    }

    // A memo added and committed in a transaction of its own; its GUID.
    oxa::guid_t CommittedMemo(const std::string& name, const oxa::guid_t& parent = oxa::guid_t{}) {
        Begin();
        entity::SecureMemoEntity memo = NewMemo(name, "content of " + name, parent);
        EXPECT_EQ(memos->AddSecureMemo(memo), 0);
        Commit();
        return memo.guid;
    }

    oxa::guid_t CommittedGroup(const std::string& name) {
        Begin();
        entity::SecureMemoGroupEntity group;
        group.name = Utf16(name);
        EXPECT_EQ(groups->AddSecureMemoGroup(group), 0);
        Commit();
        return group.guid;
    }

    oxa::objptr_t<vlt::bl::ISecureMemoContext> memos;
    oxa::objptr_t<vlt::bl::ISecureMemoGroupContext> groups;
};

// Every change and every validation needs the context's transaction; the reads answer from
// the vault. With the vault locked nothing is reached at all.
TEST_F(SecureMemoContext, ChangesNeedATransactionAndEverythingNeedsTheVault) {
    const oxa::guid_t group = CommittedGroup("Work");
    const oxa::guid_t memo = CommittedMemo("Note", group);
    Memos list;
    Groups groupList;
    entity::SecureMemoEntity memoValue;
    entity::SecureMemoGroupEntity groupValue;
    entity::validation::SecureMemoValidationResult memoResult;
    entity::validation::GroupValidationResult groupResult;

    const Calls reads = {
        {"GetAllSecureMemos", [&] { return memos->GetAllSecureMemos(list); }},
        {"GetAllSecureMemosInGroup", [&] { return memos->GetAllSecureMemosInGroup(group, list); }},
        {"GetSecureMemo", [&] { return memos->GetSecureMemo(memo, memoValue); }},
        {"GetAllSecureMemoGroups", [&] { return groups->GetAllSecureMemoGroups(groupList); }},
        {"GetSecureMemoGroup", [&] { return groups->GetSecureMemoGroup(group, groupValue); }},
    };
    const Calls changes = {
        {"AddSecureMemo", [&] { auto m = NewMemo("new", "x"); return memos->AddSecureMemo(m); }},
        {"UpdateSecureMemo", [&] { auto m = NewMemo("changed", "x"); m.guid = memo; return memos->UpdateSecureMemo(m); }},
        {"RemoveSecureMemo", [&] { return memos->RemoveSecureMemo(memo); }},
        {"ValidateSecureMemo", [&] { return memos->ValidateSecureMemo(memo, memoResult); }},
        {"AddSecureMemoGroup", [&] { entity::SecureMemoGroupEntity g; return groups->AddSecureMemoGroup(g); }},
        {"UpdateSecureMemoGroup",
         [&] { entity::SecureMemoGroupEntity g{group, Utf16("x")}; return groups->UpdateSecureMemoGroup(g); }},
        {"RemoveSecureMemoGroup", [&] { return groups->RemoveSecureMemoGroup(group); }},
        {"ValidateSecureMemoGroup", [&] { return groups->ValidateSecureMemoGroup(group, groupResult); }},
    };

    for (const auto& [name, read] : reads) EXPECT_EQ(read(), 0) << name;
    for (const auto& [name, change] : changes) EXPECT_EQ(change(), oxa::eInvalidState) << name;
    // Nothing was changed.
    ASSERT_EQ(memos->GetSecureMemo(memo, memoValue), 0);
    EXPECT_EQ(memoValue.name, Utf16("Note"));
    EXPECT_EQ(memoValue.parentGroupGuid, group);
    ASSERT_EQ(groups->GetAllSecureMemoGroups(groupList), 0);
    ASSERT_EQ(groupList.size(), 1u);
    EXPECT_EQ(groupList[0].name, Utf16("Work"));

    Lock();
    for (const auto& [name, read] : reads) EXPECT_EQ(read(), oxa::eInvalidState) << name;
    for (const auto& [name, change] : changes) EXPECT_EQ(change(), oxa::eInvalidState) << name;
}

// Memos inside a transaction: the GUID rules, the codes for GUIDs that name nothing, the
// root memo group behind the null parent, and what a commit or a rollback leaves.
TEST_F(SecureMemoContext, MemosAreAddedUpdatedAndRemovedInTransactions) {
    vlt::bl::ISecureMemoContext& c = *memos;
    Memos list;
    entity::SecureMemoEntity read;
    Begin();

    entity::SecureMemoEntity memo = NewMemo("Wifi", "correct horse");
    memo.guid = UnknownGuid(1);
    EXPECT_EQ(c.AddSecureMemo(memo), oxa::eInvalidArgument);
    ASSERT_EQ(c.GetAllSecureMemos(list), 0);
    EXPECT_TRUE(list.empty());

    memo.guid = oxa::guid_t{};
    ASSERT_EQ(c.AddSecureMemo(memo), 0);
    EXPECT_FALSE(vlt::bl::helpers::IsNullGuid(memo.guid));
    EXPECT_EQ(memo.name, Utf16("Wifi"));
    EXPECT_EQ(memo.content, Utf16("correct horse"));
    EXPECT_EQ(memo.parentGroupGuid, oxa::guid_t{});
    ASSERT_EQ(c.GetSecureMemo(memo.guid, read), 0);
    EXPECT_EQ(read.guid, memo.guid);
    EXPECT_EQ(read.name, memo.name);
    EXPECT_EQ(read.content, memo.content);
    EXPECT_EQ(read.parentGroupGuid, oxa::guid_t{});
    // The null GUID and the root memo group's GUID both name the root memo group.
    for (const oxa::guid_t& root : {oxa::guid_t{}, RootGroup()}) {
        ASSERT_EQ(c.GetAllSecureMemosInGroup(root, list), 0);
        EXPECT_EQ(GuidsOf(list), std::vector<oxa::guid_t>{memo.guid});
    }

    entity::SecureMemoEntity unknown = NewMemo("nobody", "");
    EXPECT_EQ(c.UpdateSecureMemo(unknown), oxa::eInvalidArgument);
    unknown.guid = UnknownGuid(2);
    EXPECT_EQ(c.UpdateSecureMemo(unknown), oxa::eFail);
    EXPECT_EQ(c.GetSecureMemo(UnknownGuid(2), read), oxa::eFail);
    EXPECT_EQ(read.guid, memo.guid);
    EXPECT_EQ(c.RemoveSecureMemo(oxa::guid_t{}), oxa::eInvalidArgument);
    EXPECT_EQ(c.RemoveSecureMemo(UnknownGuid(2)), oxa::eNotFound);
    entity::validation::SecureMemoValidationResult result;
    EXPECT_EQ(c.ValidateSecureMemo(UnknownGuid(2), result), oxa::eNotFound);

    memo.name = Utf16("Wifi at home");
    memo.content = Utf16("battery staple");
    ASSERT_EQ(c.UpdateSecureMemo(memo), 0);
    Commit();

    // Committed: read from the vault, the content decrypted.
    ASSERT_EQ(c.GetSecureMemo(memo.guid, read), 0);
    EXPECT_EQ(read.name, Utf16("Wifi at home"));
    EXPECT_EQ(read.content, Utf16("battery staple"));

    // Rolled back: an addition and a removal are gone.
    Begin();
    entity::SecureMemoEntity other = NewMemo("Alarm", "1234");
    ASSERT_EQ(c.AddSecureMemo(other), 0);
    ASSERT_EQ(c.RemoveSecureMemo(memo.guid), 0);
    ASSERT_EQ(c.GetAllSecureMemos(list), 0);
    EXPECT_EQ(GuidsOf(list), std::vector<oxa::guid_t>{other.guid});
    Rollback();
    ASSERT_EQ(c.GetAllSecureMemos(list), 0);
    EXPECT_EQ(GuidsOf(list), std::vector<oxa::guid_t>{memo.guid});

    // Removed and committed: listed nowhere, still stored (marked deleted).
    Begin();
    ASSERT_EQ(c.RemoveSecureMemo(memo.guid), 0);
    Commit();
    ASSERT_EQ(c.GetAllSecureMemos(list), 0);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(c.GetAllSecureMemosInGroup(oxa::guid_t{}, list), 0);
    EXPECT_TRUE(list.empty());
    OnVault([&](const bl_test::DaoPtr& dao) {
        const auto stored = dao->GetSecureMemosDatabase()->GetSecureMemo(ToDaoGuid(memo.guid));
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(stored->IsDeleted());
    });
}

// Lists come ascending by GUID; a group's list holds its own memos only; a group that does
// not exist leaves the caller's list as it was.
TEST_F(SecureMemoContext, MemosAreListedInGuidOrderPerGroup) {
    const oxa::guid_t work = CommittedGroup("Work");
    std::vector<oxa::guid_t> inWork;
    std::vector<oxa::guid_t> all;
    for (int i = 0; i < 4; ++i) {
        const bool filed = i % 2 == 0;
        const oxa::guid_t guid = CommittedMemo("memo " + std::to_string(i), filed ? work : oxa::guid_t{});
        all.push_back(guid);
        if (filed) inWork.push_back(guid);
    }
    std::sort(all.begin(), all.end());
    std::sort(inWork.begin(), inWork.end());

    Memos list;
    ASSERT_EQ(memos->GetAllSecureMemos(list), 0);
    EXPECT_EQ(GuidsOf(list), all);
    ASSERT_EQ(memos->GetAllSecureMemosInGroup(work, list), 0);
    EXPECT_EQ(GuidsOf(list), inWork);
    for (const auto& memo : list) EXPECT_EQ(memo.parentGroupGuid, work);

    EXPECT_EQ(memos->GetAllSecureMemosInGroup(UnknownGuid(3), list), oxa::eFail);
    EXPECT_EQ(GuidsOf(list), inWork);

    const oxa::guid_t empty = CommittedGroup("Empty");
    ASSERT_EQ(memos->GetAllSecureMemosInGroup(empty, list), 0);
    EXPECT_TRUE(list.empty());
}

// Groups: the root memo group is never listed but can be read by its GUID; the GUID rules
// and the codes for GUIDs that name nothing; a rename.
TEST_F(SecureMemoContext, GroupsAreAddedRenamedAndRead) {
    vlt::bl::ISecureMemoGroupContext& c = *groups;
    Groups list;
    entity::SecureMemoGroupEntity read;
    ASSERT_EQ(c.GetAllSecureMemoGroups(list), 0);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(c.GetSecureMemoGroup(RootGroup(), read), 0);
    EXPECT_EQ(read.guid, RootGroup());
    EXPECT_EQ(c.GetSecureMemoGroup(oxa::guid_t{}, read), oxa::eFail);
    EXPECT_EQ(read.guid, RootGroup());

    Begin();
    entity::SecureMemoGroupEntity group{UnknownGuid(4), Utf16("Work")};
    EXPECT_EQ(c.AddSecureMemoGroup(group), oxa::eInvalidArgument);
    group.guid = oxa::guid_t{};
    ASSERT_EQ(c.AddSecureMemoGroup(group), 0);
    EXPECT_FALSE(vlt::bl::helpers::IsNullGuid(group.guid));
    EXPECT_EQ(group.name, Utf16("Work"));

    entity::SecureMemoGroupEntity unknown{oxa::guid_t{}, Utf16("x")};
    EXPECT_EQ(c.UpdateSecureMemoGroup(unknown), oxa::eInvalidArgument);
    unknown.guid = UnknownGuid(5);
    EXPECT_EQ(c.UpdateSecureMemoGroup(unknown), oxa::eFail);
    EXPECT_EQ(c.GetSecureMemoGroup(UnknownGuid(5), read), oxa::eFail);
    EXPECT_EQ(c.RemoveSecureMemoGroup(oxa::guid_t{}), oxa::eInvalidArgument);
    EXPECT_EQ(c.RemoveSecureMemoGroup(UnknownGuid(5)), oxa::eNotFound);
    entity::validation::GroupValidationResult result;
    EXPECT_EQ(c.ValidateSecureMemoGroup(UnknownGuid(5), result), oxa::eNotFound);

    group.name = Utf16("Office");
    ASSERT_EQ(c.UpdateSecureMemoGroup(group), 0);
    Commit();

    ASSERT_EQ(c.GetAllSecureMemoGroups(list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].guid, group.guid);
    EXPECT_EQ(list[0].name, Utf16("Office"));
    ASSERT_EQ(c.GetSecureMemoGroup(group.guid, read), 0);
    EXPECT_EQ(read.name, Utf16("Office"));
    OnVault([&](const bl_test::DaoPtr& dao) {
        const auto stored = dao->GetSecureMemosDatabase()->GetSecureMemoGroup(ToDaoGuid(group.guid));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetParentGroup(), vlt::dao::RootSecureMemoGroupGuid());
    });
}

// Removing a group moves its memos, those marked deleted too, to the root memo group; each
// keeps its modified time and is due for synchronization. The group is marked deleted.
TEST_F(SecureMemoContext, RemovingAGroupMovesItsMemosToTheRootGroup) {
    const oxa::guid_t work = CommittedGroup("Work");
    const oxa::guid_t kept = CommittedGroup("Kept");
    const std::vector<oxa::guid_t> filed = {CommittedMemo("a", work), CommittedMemo("b", work)};
    const oxa::guid_t removedMemo = CommittedMemo("c", work);
    const oxa::guid_t elsewhere = CommittedMemo("d", kept);
    Begin();
    ASSERT_EQ(memos->RemoveSecureMemo(removedMemo), 0);
    Commit();
    const boost::posix_time::ptime past(boost::gregorian::date(2015, 6, 1), boost::posix_time::hours(12));
    OnVault([&](const bl_test::DaoPtr& dao) {
        for (const oxa::guid_t& guid : {filed[0], filed[1], removedMemo}) {
            const auto memo = dao->GetSecureMemosDatabase()->GetSecureMemo(ToDaoGuid(guid));
            memo->SetModifiedTime(past);
            memo->SetSynchronized(true);
            memo->Flush();
        }
    });

    Begin();
    ASSERT_EQ(groups->RemoveSecureMemoGroup(work), 0);
    Commit();

    Groups list;
    ASSERT_EQ(groups->GetAllSecureMemoGroups(list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].guid, kept);
    Memos inRoot;
    ASSERT_EQ(memos->GetAllSecureMemosInGroup(oxa::guid_t{}, inRoot), 0);
    std::vector<oxa::guid_t> expected = filed;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(GuidsOf(inRoot), expected);
    for (const auto& memo : inRoot) EXPECT_EQ(memo.parentGroupGuid, oxa::guid_t{});
    OnVault([&](const bl_test::DaoPtr& dao) {
        const auto database = dao->GetSecureMemosDatabase();
        for (const oxa::guid_t& guid : {filed[0], filed[1], removedMemo}) {
            const auto memo = database->GetSecureMemo(ToDaoGuid(guid));
            EXPECT_EQ(memo->GetParentGroup(), vlt::dao::RootSecureMemoGroupGuid());
            EXPECT_EQ(memo->GetModifiedTime(), past);
            EXPECT_FALSE(memo->IsSynchronized());
        }
        EXPECT_EQ(database->GetSecureMemo(ToDaoGuid(elsewhere))->GetParentGroup(), ToDaoGuid(kept));
        const auto group = database->GetSecureMemoGroup(ToDaoGuid(work));
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->IsDeleted());
    });

    // The root memo group itself, which every memo without a group belongs to, stays.
    Begin();
    EXPECT_EQ(groups->RemoveSecureMemoGroup(RootGroup()), oxa::eInvalidArgument);
    Rollback();
    entity::SecureMemoGroupEntity root;
    ASSERT_EQ(groups->GetSecureMemoGroup(RootGroup(), root), 0);
}

// A memo that cannot be read (its name is no UTF-8 text) is traced and left out of its
// group's list, while the list of all memos ends with the failure.
TEST_F(SecureMemoContext, AMemoThatCannotBeReadIsLeftOutOfItsGroupsList) {
    const oxa::guid_t readable = CommittedMemo("Readable");
    OnVault([&](const bl_test::DaoPtr& dao) {
        dao->GetSecureMemosDatabase()->CreateSecureMemo("\xff\xfe broken", vlt::dao::RootSecureMemoGroupGuid(), {});
    });
    m_locator.tracer.Clear();
    Memos list;
    ASSERT_EQ(memos->GetAllSecureMemosInGroup(oxa::guid_t{}, list), 0);
    EXPECT_EQ(GuidsOf(list), std::vector<oxa::guid_t>{readable});
    EXPECT_EQ(m_locator.tracer.Count("GetAllSecureMemosInGroup"), 1);
    EXPECT_THROW(memos->GetAllSecureMemos(list), std::bad_cast);
}

// Validation inside a transaction through the vault's validator: both fields' results are
// reset with their policies, and each finding reaches the field it names.
TEST_F(SecureMemoContext, ValidationPlacesFindingsInTheirFields) {
    const oxa::guid_t group = CommittedGroup("Work");
    const oxa::guid_t memo = CommittedMemo("Note", group);
    Begin();
    entity::SecureMemoEntity longMemo = NewMemo("Long", std::string(5000, 'x'));
    ASSERT_EQ(memos->AddSecureMemo(longMemo), 0);
    entity::SecureMemoGroupEntity nameless;
    ASSERT_EQ(groups->AddSecureMemoGroup(nameless), 0);

    entity::validation::SecureMemoValidationResult memoResult;
    memoResult.name.validationResult = entity::validation::entity_validation_result::TooLong;
    ASSERT_EQ(memos->ValidateSecureMemo(memo, memoResult), 0);
    EXPECT_EQ(memoResult.name.validationResult.value(), 0u);
    EXPECT_EQ(memoResult.content.validationResult.value(), 0u);
    EXPECT_EQ(memoResult.name.policy.minLength, 1u);
    EXPECT_EQ(memoResult.name.policy.maxLength, 256u);
    EXPECT_EQ(memoResult.content.policy.maxLength, 4096u);

    ASSERT_EQ(memos->ValidateSecureMemo(longMemo.guid, memoResult), 1);
    EXPECT_EQ(memoResult.name.validationResult.value(), 0u);
    EXPECT_EQ(memoResult.content.validationResult.value(), 4u);  // too long

    entity::validation::GroupValidationResult groupResult;
    ASSERT_EQ(groups->ValidateSecureMemoGroup(group, groupResult), 0);
    EXPECT_EQ(groupResult.name.validationResult.value(), 0u);
    EXPECT_EQ(groupResult.name.policy.maxLength, 256u);
    ASSERT_EQ(groups->ValidateSecureMemoGroup(nameless.guid, groupResult), 1);
    EXPECT_EQ(groupResult.name.validationResult.value(), 3u);  // too short
    Rollback();
}

}  // namespace
