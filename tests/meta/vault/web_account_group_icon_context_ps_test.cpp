// The web account group and icon contexts across an in-process link: each method reaches
// its counterpart with the caller's values, in-out values come back as the vault left
// them whatever it answered, the vault's codes (success value 1 included) come back
// unchanged, a failed call path leaves the caller's values alone, and the stubs refuse
// numbers past their tables and damaged requests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/counted.h"
#include "vault_context_link.h"
#include "web_account_group_icon_context_ps.h"

namespace {

using namespace vlt::meta::test;
using oxa::guid_t;
using oxa::result_t;
using oxa::types::vector_t;
using vlt::bl::IWebAccountGroupContext;
using vlt::bl::IWebAccountIconContext;
using vlt::bl::entity::WebAccountGroupEntity;
using vlt::bl::entity::validation::entity_validation_result;
using vlt::bl::entity::validation::GroupValidationResult;

WebAccountGroupEntity Group(std::uint8_t guid, const char* name) {
  WebAccountGroupEntity g;
  g.guid = Guid(guid);
  g.name = Wide(name);
  return g;
}

class FakeGroups : public oxa::test::Counted<IWebAccountGroupContext> {
 public:
  result_t GetAllWebAccountGroups(vector_t<WebAccountGroupEntity>& groups) override {
    seen = std::to_string(groups.size());
    groups.clear();
    groups.push_back(Group(0x21, "Mail"));
    groups.push_back(Group(0x22, "Shops"));
    return log.Note("GetAllWebAccountGroups");
  }
  result_t GetWebAccountGroup(const guid_t& groupGuid, WebAccountGroupEntity& group) override {
    seen = Narrow(group.name);
    group = Group(0x31, "Read");
    return log.Note("GetWebAccountGroup", groupGuid);
  }
  result_t AddWebAccountGroup(WebAccountGroupEntity& group) override {
    seen = Narrow(group.name);
    const guid_t sent = group.guid;
    group.guid = Guid(0x41);
    return log.Note("AddWebAccountGroup", sent);
  }
  result_t UpdateWebAccountGroup(const WebAccountGroupEntity& group) override {
    seen = Narrow(group.name);
    return log.Note("UpdateWebAccountGroup", group.guid);
  }
  result_t RemoveWebAccountGroup(const guid_t& groupGuid) override {
    return log.Note("RemoveWebAccountGroup", groupGuid);
  }
  result_t ValidateWebAccountGroup(const guid_t& groupGuid, GroupValidationResult& result) override {
    seen = std::to_string(result.name.policy.minLength);
    result.name.validationResult = entity_validation_result::TooLong;
    result.name.policy.maxLength = 64;
    return log.Note("ValidateWebAccountGroup", groupGuid);
  }
  CallLog log;
  std::string seen;
};

class FakeIcons : public oxa::test::Counted<IWebAccountIconContext> {
 public:
  result_t SetWebAccountIcon(const guid_t& accountGuid, const oxa::types::byte_vector_t& icon) override {
    bytes.assign(icon.begin(), icon.end());
    return log.Note("SetWebAccountIcon", accountGuid);
  }
  CallLog log;
  std::vector<std::uint8_t> bytes;
};

class WebAccountGroupIconContextPS : public VaultContextLink {
 protected:
  // The served objects outlive the link ends' references to them.
  FakeGroups groups;
  FakeIcons icons;
};

TEST_F(WebAccountGroupIconContextPS, EachGroupMethodCarriesItsArgumentsBothWays) {
  oxa::objptr_t<IWebAccountGroupContext> remote = Remote<IWebAccountGroupContext>(&groups);
  ASSERT_TRUE(remote);
  vector_t<WebAccountGroupEntity> list;
  list.push_back(Group(0x11, "Stale"));
  WebAccountGroupEntity read = Group(0, "Caller");
  WebAccountGroupEntity added = Group(0, "New");
  GroupValidationResult validation{};
  validation.name.policy.minLength = 7;

  const std::vector<MethodCase> cases = {
      // The caller's vector travels too and is replaced by the vault's list.
      {"GetAllWebAccountGroups", [&] { return remote->GetAllWebAccountGroups(list); }, {}, "1",
       [&] {
         ASSERT_EQ(list.size(), 2u);
         EXPECT_EQ(list[0].guid, Guid(0x21));
         EXPECT_EQ(Narrow(list[1].name), "Shops");
       }},
      {"GetWebAccountGroup", [&] { return remote->GetWebAccountGroup(Guid(0x12), read); }, {Guid(0x12)}, "Caller",
       [&] {
         EXPECT_EQ(read.guid, Guid(0x31));
         EXPECT_EQ(Narrow(read.name), "Read");
       }},
      // A new group goes with the null GUID and comes back with the vault's.
      {"AddWebAccountGroup", [&] { return remote->AddWebAccountGroup(added); }, {Guid(0)}, "New",
       [&] {
         EXPECT_EQ(added.guid, Guid(0x41));
         EXPECT_EQ(Narrow(added.name), "New");
       }},
      {"UpdateWebAccountGroup", [&] { return remote->UpdateWebAccountGroup(Group(0x13, "Renamed")); }, {Guid(0x13)},
       "Renamed", [] {}},
      {"RemoveWebAccountGroup", [&] { return remote->RemoveWebAccountGroup(Guid(0x14)); }, {Guid(0x14)}, "", [] {},
       true},
      {"ValidateWebAccountGroup", [&] { return remote->ValidateWebAccountGroup(Guid(0x15), validation); },
       {Guid(0x15)}, "7",
       [&] {
         EXPECT_EQ(validation.name.validationResult, entity_validation_result::TooLong);
         EXPECT_EQ(validation.name.policy.maxLength, 64u);
         EXPECT_EQ(validation.name.policy.minLength, 7u);
       }},
  };
  // Success, the success value 1 and the vault's failures come back unchanged, with the
  // in-out values as the vault left them.
  const auto reset = [&] {
    list.clear();
    list.push_back(Group(0x11, "Stale"));
    read = Group(0, "Caller");
    added = Group(0, "New");
    validation = GroupValidationResult{};
    validation.name.policy.minLength = 7;
  };
  RunMethodCases<IWebAccountGroupContext>(groups, cases,
                                          {oxa::sOk, result_t(1), result_t(0x8000006au), result_t(0x8000004cu)}, reset);
  remote = nullptr;
  EXPECT_EQ(groups.refs, 0);
}

TEST_F(WebAccountGroupIconContextPS, IconBytesTravelAsGivenAnEmptyIconIncluded) {
  oxa::objptr_t<IWebAccountIconContext> remote = Remote<IWebAccountIconContext>(&icons);
  ASSERT_TRUE(remote);
  oxa::types::byte_vector_t image;
  for (std::uint8_t b : {0x89, 0x50, 0x4e, 0x47, 0x00, 0xff}) image.push_back(b);
  icons.log.answer = result_t(0x8000004cu);
  EXPECT_EQ(remote->SetWebAccountIcon(Guid(0x51), image), result_t(0x8000004cu));
  EXPECT_EQ(icons.bytes, (std::vector<std::uint8_t>{0x89, 0x50, 0x4e, 0x47, 0x00, 0xff}));
  EXPECT_EQ(icons.log.guids, std::vector<guid_t>{Guid(0x51)});
  ExpectDamagedRequestsHandled<IWebAccountIconContext>(&icons, icons.log);

  icons.log.Clear();
  icons.log.answer = oxa::sOk;
  icons.bytes = {1};
  EXPECT_EQ(remote->SetWebAccountIcon(Guid(0x52), oxa::types::byte_vector_t()), oxa::sOk);
  EXPECT_TRUE(icons.bytes.empty());
  EXPECT_EQ(icons.log.guids, std::vector<guid_t>{Guid(0x52)});
  remote = nullptr;
  EXPECT_EQ(icons.refs, 0);
}

TEST_F(WebAccountGroupIconContextPS, FailedCallPathLeavesTheCallersValues) {
  oxa::objptr_t<IWebAccountGroupContext> remote = Remote<IWebAccountGroupContext>(&groups);
  ASSERT_TRUE(remote);
  client.closed = true;
  vector_t<WebAccountGroupEntity> list;
  list.push_back(Group(0x11, "Kept"));
  WebAccountGroupEntity group = Group(0, "Kept");
  EXPECT_EQ(remote->GetAllWebAccountGroups(list), oxa::eConnectionClosing);
  EXPECT_EQ(remote->AddWebAccountGroup(group), oxa::eConnectionClosing);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(Narrow(list[0].name), "Kept");
  EXPECT_EQ(group.guid, Guid(0));
  EXPECT_TRUE(groups.log.calls.empty());
  client.closed = false;
}

TEST_F(WebAccountGroupIconContextPS, QueryInterfaceAsksTheServedObject) {
  oxa::objptr_t<IWebAccountGroupContext> remote = Remote<IWebAccountGroupContext>(&groups);
  ASSERT_TRUE(remote);
  const int sent = client.callsSent;
  // The proxy's own id travels too; the answer is a proxy that reaches the same object.
  oxa::objptr_t<IWebAccountGroupContext> again;
  ASSERT_EQ(remote->QueryInterface(oxa::iid_of<IWebAccountGroupContext>, again.receive()), oxa::sOk);
  EXPECT_EQ(client.callsSent, sent + 1);
  ASSERT_TRUE(again);
  EXPECT_NE(again.get(), static_cast<IWebAccountGroupContext*>(&groups));
  EXPECT_EQ(again->RemoveWebAccountGroup(Guid(0x61)), oxa::sOk);
  EXPECT_EQ(groups.log.calls, std::vector<std::string>{"RemoveWebAccountGroup"});
  // An interface that the object does not have: a refusal and no pointer (the link, like
  // the transport, carries the agent's refusal as a failed call).
  oxa::objptr_t<IWebAccountIconContext> none;
  EXPECT_LT(remote->QueryInterface(oxa::iid_of<IWebAccountIconContext>, none.receive()), 0);
  EXPECT_FALSE(none);
  EXPECT_EQ(groups.log.calls.size(), 1u);
  again = nullptr;
  remote = nullptr;
  EXPECT_EQ(groups.refs, 0);
}

TEST_F(WebAccountGroupIconContextPS, NumbersPastEitherTableAreRefused) {
  ExpectNumbersBeyondRefused<IWebAccountGroupContext>(&groups, groups.log, 6);
  ExpectNumbersBeyondRefused<IWebAccountIconContext>(&icons, icons.log, 1);
}

}  // namespace
