// The registration rows of the vault's entity contexts: each context has its row, in the
// order of the module's registration table, and the row's creator makes a proxy/stub
// factory for that interface alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bl/iapp_account_context.h"
#include "bl/iapp_account_group_context.h"
#include "bl/iidentity_context.h"
#include "bl/isecure_memo_context.h"
#include "bl/isecure_memo_group_context.h"
#include "bl/iweb_account_context.h"
#include "bl/iweb_account_group_context.h"
#include "bl/iweb_account_icon_context.h"
#include "remoting_process.h"
#include "vault_ps_common.h"

namespace {

using namespace vlt::bl;

TEST(EntityContextPSRows, EachContextHasItsRowInTableOrderMakingItsFactory) {
  // The registration order of the entity contexts.
  const std::vector<oxa::iid_t> expected = {
      oxa::iid_of<ISecureMemoContext>,      oxa::iid_of<ISecureMemoGroupContext>,
      oxa::iid_of<IWebAccountContext>,      oxa::iid_of<IWebAccountIconContext>,
      oxa::iid_of<IWebAccountGroupContext>, oxa::iid_of<IAppAccountContext>,
      oxa::iid_of<IAppAccountGroupContext>, oxa::iid_of<IIdentityContext>};
  EXPECT_EQ(expected, (std::vector<oxa::iid_t>{0x3b4d21c6u, 0xa9379310u, 0x246a6ab7u, 0xc702c8e2u, 0xd1c8dba8u,
                                               0xe4958994u, 0xe6018309u, 0x6e139d35u}));

  oxa::remote_test::RemotingProcess process;
  std::vector<oxa::iid_t> found;
  for (const vlt::meta::VaultPSRow& row : vlt::meta::VaultPSTable()) {
    if (std::find(expected.begin(), expected.end(), row.iid) == expected.end()) continue;
    found.push_back(row.iid);
    SCOPED_TRACE(testing::Message() << "0x" << std::hex << row.iid);
    oxa::objptr_t<oxa::IPSFactory> factory;
    ASSERT_EQ(row.creator(&process.locator, factory.receive_typed()), oxa::sOk);
    ASSERT_TRUE(factory);
    // A factory serves its own interface only.
    oxa::IObjectStub2* stub = nullptr;
    EXPECT_EQ(factory->CreateStubObject(row.iid ^ 1u, &process.locator, &stub), oxa::eNoInterface);
    EXPECT_EQ(stub, nullptr);
  }
  EXPECT_EQ(found, expected);
}

}  // namespace
