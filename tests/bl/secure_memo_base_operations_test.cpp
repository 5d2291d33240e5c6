// Secure memos and memo groups between their entity values and their records: the root memo
// group as the null GUID both ways, the content as plain text, listings and removal. Over a
// vault file.
#include "bl/secure_memo_base_operations_impl.h"

#include <algorithm>
#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bl/guid_conversion.h"
#include "code_contracts/exceptions/null_pointer_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "oxa/rtl/text_conversion.h"
#include "vault_fixture.h"

namespace {

using vlt::bl::helpers::SecureMemoEntityOperations;
using vlt::bl::helpers::SecureMemoGroupEntityOperations;
using vlt::bl::helpers::ToDaoGuid;
using vlt::bl::helpers::ToEntityGuid;
using vlt::dao::Guid;

oxa::string16_t Text(const std::string& text) { return oxa::text::Cast<oxa::string16_t>(text); }
std::string Narrow(const oxa::string16_t& text) { return oxa::text::Cast<std::string>(text); }

class SecureMemoOperations : public bl_test::VaultFixture {
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

    // A memo added the way the generic layer adds one: create, then update.
    SecureMemoEntityOperations::RecordPtr AddMemo(const std::string& name, const oxa::guid_t& parent,
                                                  const std::string& content = "") {
        vlt::bl::entity::SecureMemoEntity entity;
        entity.name = Text(name);
        entity.content = Text(content);
        entity.parentGroupGuid = parent;
        auto record = SecureMemoEntityOperations::CreateEntityDaoRecord(memos, entity);
        SecureMemoEntityOperations::UpdateEntityDaoRecord(memos, entity, record);
        return record;
    }
    SecureMemoGroupEntityOperations::RecordPtr AddGroup(const std::string& name) {
        vlt::bl::entity::SecureMemoGroupEntity entity;
        entity.name = Text(name);
        entity.guid.data[0] = 0x77;  // never used for the new record
        auto record = SecureMemoGroupEntityOperations::CreateEntityDaoRecord(memos, entity);
        SecureMemoGroupEntityOperations::UpdateEntityDaoRecord(memos, entity, record);
        return record;
    }
};

// The null parent is the root memo group in the record and null again in the entity; any
// other group passes both ways unchanged; the content reads back as it was written.
TEST_F(SecureMemoOperations, MemoFieldsAndTheRootGroup) {
    const auto group = AddGroup("notes");
    const auto inRoot = AddMemo("first", oxa::guid_t{}, "s\xc3\xa9" "cret");
    const auto inGroup = AddMemo("second", ToEntityGuid(group->GetGuid()));
    EXPECT_EQ(inRoot->GetParentGroup(), vlt::dao::RootSecureMemoGroupGuid());
    EXPECT_EQ(inGroup->GetParentGroup(), group->GetGuid());

    const auto filled = SecureMemoEntityOperations::FillEntity(
        memos, SecureMemoEntityOperations::GetEntityDaoRecord(memos, inRoot->GetGuid()));
    EXPECT_EQ(filled.guid, ToEntityGuid(inRoot->GetGuid()));
    EXPECT_EQ(Narrow(filled.name), "first");
    EXPECT_EQ(Narrow(filled.content), "s\xc3\xa9" "cret");
    EXPECT_EQ(filled.parentGroupGuid, oxa::guid_t{});
    EXPECT_EQ(SecureMemoEntityOperations::FillEntity(memos, inGroup).parentGroupGuid,
              ToEntityGuid(group->GetGuid()));

    // An update with a null parent moves the memo back to the root group; the parent named
    // as the root group itself reads back as null too.
    auto moved = filled;
    moved.parentGroupGuid = ToEntityGuid(vlt::dao::RootSecureMemoGroupGuid());
    SecureMemoEntityOperations::UpdateEntityDaoRecord(memos, moved, inGroup);
    EXPECT_EQ(SecureMemoEntityOperations::FillEntity(memos, inGroup).parentGroupGuid, oxa::guid_t{});
    EXPECT_EQ(Narrow(SecureMemoEntityOperations::FillEntity(memos, inGroup).content), "s\xc3\xa9" "cret");
}

// The memos of a group (the null GUID: the root group) leave out those marked deleted; an
// unknown group answers false and leaves the list alone.
TEST_F(SecureMemoOperations, MemosOfAGroup) {
    const auto group = AddGroup("notes");
    const auto a = AddMemo("a", oxa::guid_t{});
    const auto b = AddMemo("b", oxa::guid_t{});
    const auto c = AddMemo("c", ToEntityGuid(group->GetGuid()));
    SecureMemoEntityOperations::Remove(memos, b);

    std::vector<Guid> guids = {Guid{}};
    ASSERT_TRUE(SecureMemoEntityOperations::TryGetDependentEntityGuids(memos, Guid{}, guids));
    EXPECT_EQ(guids, std::vector<Guid>{a->GetGuid()});
    ASSERT_TRUE(SecureMemoEntityOperations::TryGetDependentEntityGuids(memos, group->GetGuid(), guids));
    EXPECT_EQ(guids, std::vector<Guid>{c->GetGuid()});
    EXPECT_FALSE(SecureMemoEntityOperations::TryGetDependentEntityGuids(memos, a->GetGuid(), guids));
    EXPECT_EQ(guids, std::vector<Guid>{c->GetGuid()});

    std::vector<Guid> live = {a->GetGuid(), c->GetGuid()};
    std::sort(live.begin(), live.end());
    EXPECT_EQ(SecureMemoEntityOperations::GetAllEntityGuids(memos), live);
    const auto removed = SecureMemoEntityOperations::GetEntityDaoRecord(memos, b->GetGuid());
    ASSERT_NE(removed, nullptr);
    EXPECT_TRUE(removed->IsDeleted());
    EXPECT_EQ(removed->GetParentGroup(), vlt::dao::RootSecureMemoGroupGuid());
}

// Groups lie under the root group with new GUIDs; the listing leaves out the root group and
// the removed ones; removing a group moves its memos to the root group.
TEST_F(SecureMemoOperations, MemoGroups) {
    const auto kept = AddGroup("kept");
    const auto removed = AddGroup("removed");
    EXPECT_NE(kept->GetGuid().data[0], 0x77);
    EXPECT_EQ(kept->GetParentGroup(), vlt::dao::RootSecureMemoGroupGuid());
    const auto memo = AddMemo("memo", ToEntityGuid(removed->GetGuid()));
    const auto entity = SecureMemoGroupEntityOperations::FillEntity(memos, kept);
    EXPECT_EQ(entity.guid, ToEntityGuid(kept->GetGuid()));
    EXPECT_EQ(Narrow(entity.name), "kept");

    SecureMemoGroupEntityOperations::Remove(memos, removed);
    EXPECT_EQ(SecureMemoGroupEntityOperations::GetAllEntityGuids(memos), std::vector<Guid>{kept->GetGuid()});
    EXPECT_TRUE(SecureMemoGroupEntityOperations::GetEntityDaoRecord(memos, removed->GetGuid())->IsDeleted());
    const auto movedMemo = memos->GetSecureMemo(memo->GetGuid());
    EXPECT_EQ(movedMemo->GetParentGroup(), vlt::dao::RootSecureMemoGroupGuid());
    EXPECT_FALSE(movedMemo->IsDeleted());
    // The GUID is looked up as it is: the null GUID names no group, the root group's own
    // GUID names the root group.
    EXPECT_EQ(SecureMemoGroupEntityOperations::GetEntityDaoRecord(memos, Guid{}), nullptr);
    const auto root = SecureMemoGroupEntityOperations::GetEntityDaoRecord(memos, vlt::dao::RootSecureMemoGroupGuid());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetGuid(), vlt::dao::RootSecureMemoGroupGuid());
}

TEST_F(SecureMemoOperations, NullArgumentsAreRequireViolations) {
    const auto memo = AddMemo("memo", oxa::guid_t{});
    const auto group = AddGroup("group");
    const SecureMemoEntityOperations::EntityType memoEntity;
    const SecureMemoGroupEntityOperations::EntityType groupEntity;
    const vlt::bl::helpers::SecureMemosDatabasePtr none;
    std::vector<Guid> guids;
    struct Case {
        std::function<void()> call;
        std::string expression;
    };
    const std::vector<Case> cases = {
        {[&] { SecureMemoEntityOperations::GetAllEntityGuids(none); }, "database"},
        {[&] { SecureMemoEntityOperations::GetEntityDaoRecord(none, Guid{}); }, "database"},
        {[&] { SecureMemoEntityOperations::TryGetDependentEntityGuids(none, Guid{}, guids); }, "database"},
        {[&] { SecureMemoEntityOperations::CreateEntityDaoRecord(none, memoEntity); }, "database"},
        {[&] { SecureMemoEntityOperations::FillEntity(none, memo); }, "database"},
        {[&] { SecureMemoEntityOperations::FillEntity(memos, nullptr); }, "secureMemoRecord"},
        {[&] { SecureMemoEntityOperations::UpdateEntityDaoRecord(memos, memoEntity, nullptr); }, "secureMemoRecord"},
        {[&] { SecureMemoEntityOperations::Remove(memos, nullptr); }, "secureMemoRecord"},
        {[&] { SecureMemoGroupEntityOperations::GetAllEntityGuids(none); }, "database"},
        {[&] { SecureMemoGroupEntityOperations::CreateEntityDaoRecord(none, groupEntity); }, "database"},
        {[&] { SecureMemoGroupEntityOperations::FillEntity(memos, nullptr); }, "secureMemoGroupRecord"},
        {[&] { SecureMemoGroupEntityOperations::UpdateEntityDaoRecord(none, groupEntity, group); }, "database"},
        {[&] { SecureMemoGroupEntityOperations::Remove(memos, nullptr); }, "secureMemoGroupRecord"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            cases[i].call();
            ADD_FAILURE() << "no violation";
        } catch (const code_contracts::NullPointerException<code_contracts::RequireViolationException>& e) {
            EXPECT_NE(std::string(e.what()).find("Violated argument '" + cases[i].expression + "'"),
                      std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
