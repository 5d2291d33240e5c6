// The argument tables of vault interface calls as the remoting layer builds them from a
// method's signature: what the proxy and the stub write and read for GUIDs, entity vectors,
// vault structures, context getters and a bare result code.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bl/iapp_account_context.h"
#include "bl/idatabase_context.h"
#include "bl/iidentity_context.h"
#include "bl/inimb_registration.h"
#include "oxa/remoting/marshalling.h"

namespace {

using namespace oxa::remoting;
using oxa::types::vector_t;
using vlt::bl::entity::AppAccountEntity;

struct Record {
    std::uint32_t code;
    std::uint32_t flags;
    std::uint32_t size;
    const oxa::SerVectorHelper* helper;
};

constexpr Record kPlaceholder = {37, 0xf, 0, nullptr};
constexpr Record kInt32 = {18, 0x10, 4, nullptr};
constexpr Record kGuid = {15, 0x4010, 16, nullptr};
constexpr Record kHandle = {19, 0, 8, nullptr};
const Record kAppAccounts = {0x7cc39159, 0x1a000, 16, &oxa::SerVectorHelperImpl<vector_t<AppAccountEntity>>::instance};
constexpr Record kProxyUnregisterOptions = {0x0cdf13fe, 0x20000, 12, nullptr};
constexpr Record kStubUnregisterOptions = {0x0cdf13fe, 0x28000, 12, nullptr};
constexpr Record kProxyActiveEntities = {0x9a7b994d, 0x20000, 12, nullptr};
constexpr Record kStubActiveEntities = {0x9a7b994d, 0x28000, 12, nullptr};

struct Case {
    const char* name;
    IArgumentsAbstraction* tuple;
    std::vector<Record> writes;
    std::vector<Record> reads;
};

// The argument entries of a direction's descriptor, which ends with the tuple's end mark.
void ExpectTable(const char* name, const char* direction, const oxa::SerObjDescriptor* d,
                 const std::vector<Record>& expected) {
    SCOPED_TRACE(testing::Message() << name << " " << direction);
    ASSERT_NE(d, nullptr);
    std::size_t i = 0;
    for (; i < expected.size(); ++i) {
        const oxa::SerFieldDescriptor& f = d->fields[i];
        ASSERT_FALSE(f.IsEnd()) << i;
        EXPECT_EQ(f.type, expected[i].code) << i;
        EXPECT_EQ(f.flags, expected[i].flags) << i;
        EXPECT_EQ(f.size, expected[i].size) << i;
        EXPECT_EQ(f.typeInfo, expected[i].helper) << i;
    }
    // The end mark moves no byte; then the table ends.
    EXPECT_EQ(d->fields[i].type, 37u);
    EXPECT_TRUE(d->fields[i + 1].IsEnd());
}

void ExpectTables(const Case& c) {
    ExpectTable(c.name, "writes", c.tuple->OutgoingDescriptor(), c.writes);
    ExpectTable(c.name, "reads", c.tuple->IncomingDescriptor(), c.reads);
}

TEST(VaultArgumentTables, ProxySideFollowsTheDirections) {
    oxa::result_t result = 0;
    oxa::guid_t group;
    vector_t<AppAccountEntity> accounts;
    vlt::bl::UnregisterOptions options;
    vlt::bl::ActiveEntitiesNumber counts;
    vlt::bl::IIdentityContext* identities = nullptr;

    ArgumentsAbstraction<InScalar<oxa::guid_t>, InOutScalar<vector_t<AppAccountEntity>>>::Instance inGroup(
        &result, group, accounts);
    ArgumentsAbstraction<>::Instance bare(&result);
    ArgumentsAbstraction<InStruct<vlt::bl::UnregisterOptions>>::Instance unregister(&result, options);
    ArgumentsAbstraction<OutStruct<vlt::bl::ActiveEntitiesNumber>>::Instance active(&result, &counts);
    ArgumentsAbstraction<OutObject<vlt::bl::IIdentityContext>>::Instance getter(&result, &identities);

    const Case cases[] = {
        // A GUID goes only out; the InOut vector has the same record both ways.
        {"accounts in group", &inGroup, {kPlaceholder, kGuid, kAppAccounts}, {kInt32, kPlaceholder, kAppAccounts}},
        // Only a result code: nothing is sent but the placeholder.
        {"result only", &bare, {kPlaceholder}, {kInt32}},
        {"unregister on uninstall", &unregister, {kPlaceholder, kProxyUnregisterOptions}, {kInt32, kPlaceholder}},
        {"active entities", &active, {kPlaceholder, kPlaceholder}, {kInt32, kProxyActiveEntities}},
        // A context comes back as a stub handle.
        {"context getter", &getter, {kPlaceholder, kPlaceholder}, {kInt32, kHandle}},
    };
    for (const Case& c : cases) ExpectTables(c);
}

TEST(VaultArgumentTables, StubSideMirrorsTheProxyWithHeldStructures) {
    using vlt::bl::IAppAccountContext;
    using vlt::bl::IDatabaseContext;
    using vlt::bl::INimbRegistration;
    CallAbstraction<IAppAccountContext, &IAppAccountContext::GetAllAppAccountsInGroup, InScalar<oxa::guid_t>,
                    InOutScalar<vector_t<AppAccountEntity>>>::Instance inGroup;
    CallAbstraction<INimbRegistration, &INimbRegistration::Unregister>::Instance bare;
    CallAbstraction<INimbRegistration, &INimbRegistration::UnregisterOnUninstall,
                    InStruct<vlt::bl::UnregisterOptions>>::Instance unregister;
    CallAbstraction<IDatabaseContext, &IDatabaseContext::GetActiveEntitiesNumber,
                    OutStruct<vlt::bl::ActiveEntitiesNumber>>::Instance active;
    CallAbstraction<IDatabaseContext, &IDatabaseContext::GetIdentityContext,
                    OutObject<vlt::bl::IIdentityContext>>::Instance getter;

    // The stub reads the proxy's request and writes its reply.
    const Case cases[] = {
        {"accounts in group", &inGroup, {kInt32, kPlaceholder, kAppAccounts}, {kPlaceholder, kGuid, kAppAccounts}},
        {"result only", &bare, {kInt32}, {kPlaceholder}},
        {"unregister on uninstall", &unregister, {kInt32, kPlaceholder}, {kPlaceholder, kStubUnregisterOptions}},
        {"active entities", &active, {kInt32, kStubActiveEntities}, {kPlaceholder, kPlaceholder}},
        {"context getter", &getter, {kInt32, kHandle}, {kPlaceholder, kPlaceholder}},
    };
    for (const Case& c : cases) ExpectTables(c);
}

}  // namespace
