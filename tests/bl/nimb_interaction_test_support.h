// The cloud-account facade's test bed: the facade made through the vault module's class
// table over stand-ins of the portal agent (portal_fakes.h) and of the vault's database
// object, with the framework's scheduler and the vault's settings behind its account status
// keeper (timer_test_support.h).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "bl/idatabase.h"
#include "bl/module_class_table.h"
#include "bl/nimb_interaction_impl.h"
#include "portal_fakes.h"
#include "timer_test_support.h"

namespace vlt::bl::test {

// The database object as far as the facade uses it: whether the whole vault is locked.
class FakeDatabase : public IDatabase, public IDatabaseImpl {
public:
    std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
    std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) override {
        *out = nullptr;
        if (iid == 0 || iid == oxa::iid_of<IDatabase>) *out = static_cast<IDatabase*>(this);
        if (iid == oxa::iid_of<IDatabaseImpl> && answersImpl) *out = static_cast<IDatabaseImpl*>(this);
        if (!*out) return oxa::eNoInterface;
        AddRef();
        return oxa::sOk;
    }

    bool TryMarkDatabaseAsNotSynchronized() override {
        if (!locked) return false;
        ++marks;
        return true;
    }

    oxa::result_t Initialize(const oxa::string16_t&) override { return oxa::eNotImplemented; }
    oxa::result_t GetDatabaseAvailability(database_availability::Type&) override { return oxa::eNotImplemented; }
    oxa::result_t Lock() override { return oxa::eNotImplemented; }
    oxa::result_t Unlock(const vlt::crypto::SafeString8_t&, UnlockingResult&) override { return oxa::eNotImplemented; }
    oxa::result_t GetDatabaseUnlockingState(unlocking_state::Type&) override { return oxa::eNotImplemented; }
    oxa::result_t ChangePassword(const vlt::crypto::SafeString8_t&) override { return oxa::eNotImplemented; }
    oxa::result_t CheckLocalDatabasePassword(const vlt::crypto::SafeString8_t&) override {
        return oxa::eNotImplemented;
    }
    oxa::result_t OverwriteLocalDatabase() override { return oxa::eNotImplemented; }
    oxa::result_t OverwriteCloudDatabase() override { return oxa::eNotImplemented; }
    oxa::result_t RecreateDatabases(const vlt::crypto::SafeString8_t&) override { return oxa::eNotImplemented; }
    oxa::result_t GetDatabaseContext(IDatabaseContext**) override { return oxa::eNotImplemented; }
    oxa::result_t GetSynchronizationContext(ISynchronizationContext**) override { return oxa::eNotImplemented; }

    std::atomic<int> refs{0};
    bool locked = true;
    bool answersImpl = true;
    int marks = 0;
};

class NimbInteractionTest : public ::testing::Test, protected TimerServices {
protected:
    void SetUp() override {
        SetUpTimers();
        OfferAll();
    }
    // Every service the facade looks for, answering as it should.
    void OfferAll() {
        services.Put(oxa::iid_of<oxa::scheduler::IScheduler>, scheduler.get());
        accountSubscription.subscribeResult = oxa::sOk;
        ownerIdSubscription.subscribeResult = oxa::sOk;
        Offer<nimb::facade::INimbClient>(&client);
        Offer<nimb::facade::INimbCredentialsChecker>(&checker);
        Offer<IDatabase>(static_cast<IDatabase*>(&database));
        Offer<nimb::facade::INimbAccountStatusEventSubscription>(&accountSubscription);
        Offer<nimb::facade::INimbConnectionStatusEventSubscription>(&connectionSubscription);
        Offer<nimb::facade::INimbOwnerIdChangedEventSubscription>(&ownerIdSubscription);
    }
    void TearDown() override {
        facade.reset();
        TearDownTimers();
        for (const int refs : {client.refs.load(), checker.refs.load(), database.refs.load(),
                               accountSubscription.refs.load(), connectionSubscription.refs.load(),
                               ownerIdSubscription.refs.load()}) {
            EXPECT_EQ(refs, 0);
        }
    }

    template <class I>
    void Offer(oxa::IObject* service) {
        services.Put(oxa::iid_of<I>, service);
    }
    // The facade as the service manager makes it: through the module's class table.
    oxa::result_t Create() {
        facade.reset();
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(GetModuleObjectFactory(&services.locator, NimbInteractionImpl::kClsid, factory.receive_typed()),
                  oxa::sOk);
        if (!factory) return oxa::eUnexpected;
        return factory->CreateInstance(&services.locator, oxa::iid_of<INimbRegistration>, facade.receive());
    }
    void Start() {
        ASSERT_EQ(Create(), oxa::sOk);
        ASSERT_TRUE(facade);
        client.Take();
    }
    int Failed(const std::string& method) { return services.locator.tracer.Count("bl\t" + method + "() "); }
    int Destroyed() { return services.locator.tracer.Count("NimbInteractionImpl::~NimbInteractionImpl"); }

    FakeNimbClient client;
    FakeCredentialsChecker checker;
    FakeDatabase database;
    FakeAccountStatusSubscription accountSubscription;
    FakeConnectionStatusSubscription connectionSubscription;
    FakeOwnerIdSubscription ownerIdSubscription;
    oxa::objptr_t<INimbRegistration> facade;
};

}  // namespace vlt::bl::test
