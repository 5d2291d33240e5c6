// The secure memo contexts across an in-process link: every method of the memo context
// and of the memo group context reaches its counterpart with the caller's values, in-out
// values come back as the vault left them whatever it answered (the success value 1 of a
// validation with findings included), the root group travels as the null GUID, a failed
// call path leaves the caller's values alone, and the stubs refuse numbers past their
// tables and damaged requests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "secure_memo_context_ps.h"
#include "support/counted.h"
#include "vault_context_link.h"

namespace {

using namespace vlt::meta::test;
using oxa::guid_t;
using oxa::result_t;
using oxa::types::vector_t;
using vlt::bl::ISecureMemoContext;
using vlt::bl::ISecureMemoGroupContext;
using vlt::bl::entity::SecureMemoEntity;
using vlt::bl::entity::SecureMemoGroupEntity;
using vlt::bl::entity::validation::entity_validation_result;
using vlt::bl::entity::validation::GroupValidationResult;
using vlt::bl::entity::validation::SecureMemoValidationResult;

SecureMemoEntity Memo(std::uint8_t guid, const char* name, const char* content) {
  SecureMemoEntity m;
  m.guid = Guid(guid);
  m.name = Wide(name);
  m.content = Wide(content);
  m.parentGroupGuid = Guid(0x70);
  return m;
}

class FakeMemos : public oxa::test::Counted<ISecureMemoContext> {
 public:
  result_t GetAllSecureMemos(vector_t<SecureMemoEntity>& memos) override {
    seen = std::to_string(memos.size()) + (memos.empty() ? "" : "|" + Narrow(memos[0].content));
    memos.clear();
    memos.push_back(Memo(0x21, "Wifi", "pass phrase"));
    return log.Note("GetAllSecureMemos");
  }
  result_t GetAllSecureMemosInGroup(const guid_t& groupGuid, vector_t<SecureMemoEntity>& memos) override {
    seen = std::to_string(memos.size());
    memos.clear();
    memos.push_back(Memo(0x22, "A", "1"));
    memos.push_back(Memo(0x23, "B", "2"));
    return log.Note("GetAllSecureMemosInGroup", groupGuid);
  }
  result_t GetSecureMemo(const guid_t& memoGuid, SecureMemoEntity& memo) override {
    seen = Narrow(memo.name);
    memo = Memo(0x24, "Read", "text");
    return log.Note("GetSecureMemo", memoGuid);
  }
  result_t AddSecureMemo(SecureMemoEntity& memo) override {
    seen = Narrow(memo.name) + "|" + Narrow(memo.content);
    const guid_t sent = memo.guid;
    memo.guid = Guid(0x41);
    return log.Note("AddSecureMemo", sent);
  }
  result_t UpdateSecureMemo(const SecureMemoEntity& memo) override {
    seen = Narrow(memo.content);
    return log.Note("UpdateSecureMemo", memo.guid, memo.parentGroupGuid);
  }
  result_t RemoveSecureMemo(const guid_t& memoGuid) override { return log.Note("RemoveSecureMemo", memoGuid); }
  result_t ValidateSecureMemo(const guid_t& memoGuid, SecureMemoValidationResult& result) override {
    seen = std::to_string(result.content.policy.maxLength);
    result.name.validationResult = entity_validation_result::Required;
    return log.Note("ValidateSecureMemo", memoGuid);
  }
  CallLog log;
  std::string seen;
};

class FakeMemoGroups : public oxa::test::Counted<ISecureMemoGroupContext> {
 public:
  result_t GetAllSecureMemoGroups(vector_t<SecureMemoGroupEntity>& groups) override {
    seen = std::to_string(groups.size());
    groups.clear();
    groups.push_back({Guid(0x51), Wide("Home")});
    return log.Note("GetAllSecureMemoGroups");
  }
  result_t GetSecureMemoGroup(const guid_t& groupGuid, SecureMemoGroupEntity& group) override {
    seen = Narrow(group.name);
    group = {Guid(0x52), Wide("Read")};
    return log.Note("GetSecureMemoGroup", groupGuid);
  }
  result_t AddSecureMemoGroup(SecureMemoGroupEntity& group) override {
    seen = Narrow(group.name);
    const guid_t sent = group.guid;
    group.guid = Guid(0x53);
    return log.Note("AddSecureMemoGroup", sent);
  }
  result_t UpdateSecureMemoGroup(const SecureMemoGroupEntity& group) override {
    seen = Narrow(group.name);
    return log.Note("UpdateSecureMemoGroup", group.guid);
  }
  result_t RemoveSecureMemoGroup(const guid_t& groupGuid) override {
    return log.Note("RemoveSecureMemoGroup", groupGuid);
  }
  result_t ValidateSecureMemoGroup(const guid_t& groupGuid, GroupValidationResult& result) override {
    seen = std::to_string(result.name.policy.maxLength);
    result.name.validationResult = entity_validation_result::TooLong;
    return log.Note("ValidateSecureMemoGroup", groupGuid);
  }
  CallLog log;
  std::string seen;
};

class SecureMemoContextPS : public VaultContextLink {
 protected:
  FakeMemos memos;
  FakeMemoGroups groups;
};

TEST_F(SecureMemoContextPS, EachMemoMethodCarriesItsArgumentsBothWays) {
  oxa::objptr_t<ISecureMemoContext> remote = Remote<ISecureMemoContext>(&memos);
  ASSERT_TRUE(remote);
  vector_t<SecureMemoEntity> list;
  SecureMemoEntity memo;
  SecureMemoValidationResult findings{};
  const auto reset = [&] {
    list.clear();
    list.push_back(Memo(0x11, "Stale", "old"));
    memo = Memo(0, "Caller", "secret note");
    findings = SecureMemoValidationResult{};
    findings.content.policy.maxLength = 4096;
  };
  const std::vector<MethodCase> cases = {
      // The caller's memos travel to the agent as well.
      {"GetAllSecureMemos", [&] { return remote->GetAllSecureMemos(list); }, {}, "1|old",
       [&] {
         ASSERT_EQ(list.size(), 1u);
         EXPECT_EQ(Narrow(list[0].content), "pass phrase");
         EXPECT_EQ(list[0].parentGroupGuid, Guid(0x70));
       }},
      // The root group is the null GUID.
      {"GetAllSecureMemosInGroup", [&] { return remote->GetAllSecureMemosInGroup(Guid(0), list); }, {Guid(0)}, "1",
       [&] {
         ASSERT_EQ(list.size(), 2u);
         EXPECT_EQ(list[1].guid, Guid(0x23));
       }},
      {"GetSecureMemo", [&] { return remote->GetSecureMemo(Guid(0x12), memo); }, {Guid(0x12)}, "Caller",
       [&] { EXPECT_EQ(Narrow(memo.content), "text"); }},
      {"AddSecureMemo", [&] { return remote->AddSecureMemo(memo); }, {Guid(0)}, "Caller|secret note",
       [&] {
         EXPECT_EQ(memo.guid, Guid(0x41));
         EXPECT_EQ(Narrow(memo.content), "secret note");
       }},
      {"UpdateSecureMemo", [&] { return remote->UpdateSecureMemo(Memo(0x13, "Saved", "new text")); },
       {Guid(0x13), Guid(0x70)}, "new text", [] {}},
      {"RemoveSecureMemo", [&] { return remote->RemoveSecureMemo(Guid(0x14)); }, {Guid(0x14)}, "", [] {}, true},
      {"ValidateSecureMemo", [&] { return remote->ValidateSecureMemo(Guid(0x15), findings); }, {Guid(0x15)}, "4096",
       [&] { EXPECT_EQ(findings.name.validationResult, entity_validation_result::Required); }},
  };
  RunMethodCases<ISecureMemoContext>(memos, cases, {oxa::sOk, result_t(1), result_t(0x8000004cu)}, reset);
  remote = nullptr;
  EXPECT_EQ(memos.refs, 0);
}

TEST_F(SecureMemoContextPS, EachGroupMethodCarriesItsArgumentsBothWays) {
  oxa::objptr_t<ISecureMemoGroupContext> remote = Remote<ISecureMemoGroupContext>(&groups);
  ASSERT_TRUE(remote);
  vector_t<SecureMemoGroupEntity> list;
  SecureMemoGroupEntity group;
  GroupValidationResult findings{};
  const auto reset = [&] {
    list.clear();
    group = {Guid(0), Wide("Caller")};
    findings = GroupValidationResult{};
    findings.name.policy.maxLength = 50;
  };
  const std::vector<MethodCase> cases = {
      {"GetAllSecureMemoGroups", [&] { return remote->GetAllSecureMemoGroups(list); }, {}, "0",
       [&] {
         ASSERT_EQ(list.size(), 1u);
         EXPECT_EQ(Narrow(list[0].name), "Home");
       }},
      {"GetSecureMemoGroup", [&] { return remote->GetSecureMemoGroup(Guid(0x13), group); }, {Guid(0x13)}, "Caller",
       [&] { EXPECT_EQ(group.guid, Guid(0x52)); }},
      {"AddSecureMemoGroup", [&] { return remote->AddSecureMemoGroup(group); }, {Guid(0)}, "Caller",
       [&] { EXPECT_EQ(group.guid, Guid(0x53)); }},
      {"UpdateSecureMemoGroup", [&] { return remote->UpdateSecureMemoGroup({Guid(0x14), Wide("Renamed")}); },
       {Guid(0x14)}, "Renamed", [] {}},
      {"RemoveSecureMemoGroup", [&] { return remote->RemoveSecureMemoGroup(Guid(0x15)); }, {Guid(0x15)}, "", [] {},
       true},
      {"ValidateSecureMemoGroup", [&] { return remote->ValidateSecureMemoGroup(Guid(0x16), findings); },
       {Guid(0x16)}, "50", [&] { EXPECT_EQ(findings.name.validationResult, entity_validation_result::TooLong); }},
  };
  RunMethodCases<ISecureMemoGroupContext>(groups, cases, {oxa::sOk, result_t(1), result_t(0x8000004cu)}, reset);
  remote = nullptr;
  EXPECT_EQ(groups.refs, 0);
}

TEST_F(SecureMemoContextPS, FailedCallPathLeavesTheCallersMemos) {
  oxa::objptr_t<ISecureMemoContext> remote = Remote<ISecureMemoContext>(&memos);
  ASSERT_TRUE(remote);
  client.closed = true;
  vector_t<SecureMemoEntity> list;
  list.push_back(Memo(0x11, "Kept", "kept"));
  EXPECT_EQ(remote->GetAllSecureMemos(list), oxa::eConnectionClosing);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(Narrow(list[0].content), "kept");
  EXPECT_TRUE(memos.log.calls.empty());
  client.closed = false;
}

TEST_F(SecureMemoContextPS, NumbersPastEitherTableAreRefused) {
  ExpectNumbersBeyondRefused<ISecureMemoGroupContext>(&groups, groups.log, 6);
  ExpectNumbersBeyondRefused<ISecureMemoContext>(&memos, memos.log, 7);
}

}  // namespace
