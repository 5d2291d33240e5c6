// The vault's synchronization context across processes, through the proxy and stub that the
// module's registration table makes: the status, the time and the switch travel both ways
// (the caller's value to the agent, the agent's back in its place), the three methods
// without arguments reach their own slots, the agent's failures come back with the value it
// left, a failed call leaves the caller's values alone, and the stub refuses unknown numbers
// and damaged requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bl/isynchronization_context.h"
#include "support/counted.h"
#include "vault_ps_link.h"

namespace {

using vlt::bl::ISynchronizationContext;
using vlt::bl::synchronization_status;
using vlt::meta::test::VaultLink;
using Log = std::vector<std::string>;

// The agent's synchronization object: notes each call with the caller's value and leaves
// its own.
class FakeSynchronization : public oxa::test::Counted<ISynchronizationContext> {
public:
    oxa::result_t GetSynchronizationStatus(synchronization_status::Type& status) override {
        const oxa::result_t r = Note("GetSynchronizationStatus(" + std::to_string(status.value()) + ")");
        status = statusToGive;
        return r;
    }
    oxa::result_t GetLastSuccessfulSyncTime(oxa::datetime_t& time) override {
        const oxa::result_t r = Note("GetLastSuccessfulSyncTime(" + std::to_string(time) + ")");
        time = timeToGive;
        return r;
    }
    oxa::result_t Sycnhronize() override { return Note("Sycnhronize()"); }
    oxa::result_t EnableSynchronization() override { return Note("EnableSynchronization()"); }
    oxa::result_t DisableSynchronization() override { return Note("DisableSynchronization()"); }
    oxa::result_t IsSynchronizationEnabled(bool& enabled) override {
        const oxa::result_t r = Note(std::string("IsSynchronizationEnabled(") + (enabled ? "true" : "false") + ")");
        enabled = enabledToGive;
        return r;
    }

    Log log;
    oxa::result_t result = oxa::sOk;
    synchronization_status::Type statusToGive = synchronization_status::DatabaseFailure;
    // Beyond 32 bits and negative values must survive.
    oxa::datetime_t timeToGive = 133500000000000123;
    bool enabledToGive = true;

private:
    oxa::result_t Note(std::string entry) {
        log.push_back(std::move(entry));
        return result;
    }
};

class SynchronizationContextProxy : public ::testing::Test {
protected:
    SynchronizationContextProxy()
        : link({oxa::iid_of<ISynchronizationContext>}), proxy(link.Connect<ISynchronizationContext>(&served)) {}

    FakeSynchronization served;
    VaultLink link;
    oxa::objptr_t<ISynchronizationContext> proxy;
};

TEST_F(SynchronizationContextProxy, ValuesTravelBothWaysWhateverTheAgentAnswers) {
    for (const oxa::result_t answer : {oxa::sOk, oxa::eFail}) {
        SCOPED_TRACE(answer);
        served.result = answer;
        served.log.clear();
        synchronization_status::Type status = synchronization_status::InvalidCloudData;
        oxa::datetime_t time = -1;
        bool enabled = false;
        EXPECT_EQ(proxy->GetSynchronizationStatus(status), answer);
        EXPECT_EQ(proxy->GetLastSuccessfulSyncTime(time), answer);
        EXPECT_EQ(proxy->IsSynchronizationEnabled(enabled), answer);
        EXPECT_EQ(served.log, (Log{"GetSynchronizationStatus(3)", "GetLastSuccessfulSyncTime(-1)",
                                   "IsSynchronizationEnabled(false)"}));
        EXPECT_EQ(status.value(), 5u);  // the second success value is not mapped to 0
        EXPECT_EQ(time, served.timeToGive);
        EXPECT_TRUE(enabled);
    }
    served.timeToGive = -116444736000000000;
    served.statusToGive = synchronization_status::Type::from_value(0xffffffffu);
    oxa::datetime_t time = 0;
    synchronization_status::Type status;
    EXPECT_EQ(proxy->GetLastSuccessfulSyncTime(time), oxa::eFail);
    EXPECT_EQ(proxy->GetSynchronizationStatus(status), oxa::eFail);
    EXPECT_EQ(time, -116444736000000000);
    EXPECT_EQ(status.value(), 0xffffffffu);
}

TEST_F(SynchronizationContextProxy, MethodsWithoutArgumentsReachTheirOwnSlot) {
    served.result = oxa::eFail;
    EXPECT_EQ(proxy->DisableSynchronization(), oxa::eFail);
    served.result = oxa::sOk;
    EXPECT_EQ(proxy->EnableSynchronization(), oxa::sOk);
    EXPECT_EQ(proxy->Sycnhronize(), oxa::sOk);
    EXPECT_EQ(served.log, (Log{"DisableSynchronization()", "EnableSynchronization()", "Sycnhronize()"}));
}

TEST_F(SynchronizationContextProxy, FailedCallLeavesTheCallersValuesAlone) {
    link.client.closed = true;
    synchronization_status::Type status = synchronization_status::UnsupportedFormat;
    oxa::datetime_t time = 42;
    bool enabled = true;
    EXPECT_EQ(proxy->GetSynchronizationStatus(status), oxa::eConnectionClosing);
    EXPECT_EQ(proxy->GetLastSuccessfulSyncTime(time), oxa::eConnectionClosing);
    EXPECT_EQ(proxy->IsSynchronizationEnabled(enabled), oxa::eConnectionClosing);
    EXPECT_EQ(proxy->Sycnhronize(), oxa::eConnectionClosing);
    EXPECT_EQ(status.value(), 2u);
    EXPECT_EQ(time, 42);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(served.log.empty());
    link.client.closed = false;
}

TEST_F(SynchronizationContextProxy, StubRefusesUnknownNumbersAndDamagedRequests) {
    const oxa::objptr_t<oxa::IObjectStub2> stub = link.StubOf<ISynchronizationContext>(&served);
    EXPECT_EQ(link.Invoke(stub.get(), 6, {0x01}), oxa::eMethodNotFound);
    EXPECT_EQ(link.Invoke(stub.get(), 1000, {0x01, 0x02, 0x03}), oxa::eRemoteCallFailed);
    EXPECT_TRUE(served.log.empty());

    const auto calls = [this] { return static_cast<int>(served.log.size()); };
    synchronization_status::Type status;
    ASSERT_EQ(proxy->GetSynchronizationStatus(status), oxa::sOk);
    link.ExpectDamagedRequestsHandled<ISynchronizationContext>(&served, calls);
    oxa::datetime_t time = 0x7fffffffffffffff;
    ASSERT_EQ(proxy->GetLastSuccessfulSyncTime(time), oxa::sOk);
    link.ExpectDamagedRequestsHandled<ISynchronizationContext>(&served, calls);
    bool enabled = false;
    ASSERT_EQ(proxy->IsSynchronizationEnabled(enabled), oxa::sOk);
    link.ExpectDamagedRequestsHandled<ISynchronizationContext>(&served, calls);
}

}  // namespace
