// The cloud-account facade made through the vault module's class table over stand-ins of
// the portal agent (client, credentials checker, event subscriptions) and of the vault's
// database object, with the framework's scheduler and the vault's settings behind its
// account status keeper: start-up and its failures, every operation forwarded with its
// result, the account id cache, and the facade's end.
#include "bl/nimb_interaction_impl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nimb_interaction_test_support.h"

namespace {

using namespace vlt::bl;
using nimb::facade::connection_status;
using test::NimbInteractionTest;
using test::Utf16;
using test::Utf8;
using Calls = std::vector<std::string>;

TEST_F(NimbInteractionTest, TheFacadeListensToTheAgentWhileItLives) {
    // A status request owed from the run before is made during the start.
    Store("accountStatusRequestTimeoutKey", u"20130507T140309");
    clock.now = test::kMay2013 + test::kSecond;
    ASSERT_EQ(Create(), oxa::sOk);
    EXPECT_EQ(client.Take(), (Calls{"RequestAccountStatusUpdate()"}));
    EXPECT_EQ(accountSubscription.sinks.size(), 2u) << "the keeper and the account-status translator";
    EXPECT_EQ(connectionSubscription.sinks.size(), 1u);
    EXPECT_EQ(ownerIdSubscription.sinks.size(), 1u);
    EXPECT_EQ(ArmedAt(), test::kMay2013 + test::kSecond + 86400 * test::kSecond);

    void* face = nullptr;
    EXPECT_EQ(facade->QueryInterface(0, &face), oxa::sOk);
    EXPECT_EQ(face, static_cast<void*>(facade.get()));
    facade->Release();
    EXPECT_EQ(facade->QueryInterface(oxa::iid_of<nimb::facade::INimbOwnerIdChangedEvent>, &face),
              oxa::eNoInterface);
    EXPECT_EQ(face, nullptr);

    // The subscriptions hold their sinks, yet the last client reference ends the facade and
    // every subscription with it; the due time stays for the next run.
    facade.reset();
    EXPECT_EQ(Destroyed(), 1);
    EXPECT_TRUE(accountSubscription.sinks.empty());
    EXPECT_TRUE(connectionSubscription.sinks.empty());
    EXPECT_TRUE(ownerIdSubscription.sinks.empty());
    EXPECT_TRUE(Receivers().empty());
    EXPECT_EQ(Stored("accountStatusRequestTimeoutKey"), u"20130508T140310");
}

TEST_F(NimbInteractionTest, TheFacadeIsMadeOnlyWithTheAgentsServices) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        oxa::result_t expected;
    };
    const Case cases[] = {
        {"no client", [&] { Offer<nimb::facade::INimbClient>(nullptr); }, oxa::eFail},
        {"no credentials checker", [&] { Offer<nimb::facade::INimbCredentialsChecker>(nullptr); }, oxa::eFail},
        {"no scheduler for the keeper", [&] { services.Put(oxa::iid_of<oxa::scheduler::IScheduler>, nullptr); },
         oxa::eFail},
        {"no connection-status events", [&] { Offer<nimb::facade::INimbConnectionStatusEventSubscription>(nullptr); },
         oxa::eNoInterface},
        {"account-status subscription refused", [&] { accountSubscription.subscribeResult = oxa::eOutOfMemory; },
         oxa::eOutOfMemory},
        {"without owner-id events", [&] { Offer<nimb::facade::INimbOwnerIdChangedEventSubscription>(nullptr); },
         oxa::sOk},
        {"owner-id subscription refused", [&] { ownerIdSubscription.subscribeResult = oxa::eOutOfMemory; }, oxa::sOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfferAll();
        c.prepare();
        EXPECT_EQ(Create(), c.expected);
        EXPECT_EQ(static_cast<bool>(facade), c.expected == oxa::sOk);
        facade.reset();
        EXPECT_EQ(Destroyed(), 1);
        EXPECT_EQ(Failed("NimbInteractionImpl::FinalConstruct"), c.expected == oxa::sOk ? 0 : 1);
        // What was made before a failure went with the object.
        EXPECT_TRUE(accountSubscription.sinks.empty());
        EXPECT_TRUE(connectionSubscription.sinks.empty());
        EXPECT_TRUE(ownerIdSubscription.sinks.empty());
        services.locator.tracer.Clear();
    }
}

TEST_F(NimbInteractionTest, OperationsAreForwardedToTheAgent) {
    Start();
    const oxa::string16_t login = Utf16("user@example.com"), password = Utf16("pw");
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<oxa::result_t()> call;
        oxa::result_t expected;
        Calls calls;
        int marks;  // times the vault was marked as not synchronized
    };
    const Calls registered = {"GetConnectionStatus()"};
    const Case cases[] = {
        {"create account", [] {}, [&] { return facade->CreateNewAccount(login, password, true); }, oxa::sOk,
         {"GetConnectionStatus()", "CreateNewAccount(user@example.com,pw,1)", "RequestAccountStatusUpdate()"}, 1},
        {"register; the status request's failure does not count",
         [&] { client.results["RequestAccountStatusUpdate"] = oxa::eFail; },
         [&] { return facade->Register(login, password); }, oxa::sOk,
         {"GetConnectionStatus()", "Register(user@example.com,pw)", "RequestAccountStatusUpdate()"}, 1},
        {"register by token", [] {},
         [&] { return facade->RegisterByInstallerToken(login, oxa::string8_t("user"), oxa::string8_t("secret")); },
         oxa::sOk,
         {"GetConnectionStatus()", "RegisterByInstallerToken(user@example.com,user,secret)",
          "RequestAccountStatusUpdate()"},
         1},
        {"register refused by the agent; its code is not passed on",
         [&] { client.results["Register"] = oxa::MakeResult(0xa2ce0003u); },
         [&] { return facade->Register(login, password); }, oxa::eFail,
         {"GetConnectionStatus()", "Register(user@example.com,pw)"}, 1},
        {"register while the status cannot be read", [&] { client.results["GetConnectionStatus"] = oxa::eNotFound; },
         [&] { return facade->Register(login, password); }, oxa::eFail, registered, 0},
        {"register while part of the vault is unlocked", [&] { database.locked = false; },
         [&] { return facade->CreateNewAccount(login, password, false); }, oxa::eFail, registered, 0},
        {"register without the database object", [&] { Offer<IDatabase>(nullptr); },
         [&] { return facade->Register(login, password); }, oxa::eFail, registered, 0},
        {"register when the database object has no internal face", [&] { database.answersImpl = false; },
         [&] { return facade->Register(login, password); }, oxa::eFail, registered, 0},
        {"token without login", [] {},
         [&] { return facade->RegisterByInstallerToken({}, oxa::string8_t("u"), oxa::string8_t("s")); },
         oxa::eInvalidArgument, {}, 0},
        {"token without user id", [] {},
         [&] { return facade->RegisterByInstallerToken(login, {}, oxa::string8_t("s")); }, oxa::eInvalidArgument, {},
         0},
        {"token without secret", [] {},
         [&] { return facade->RegisterByInstallerToken(login, oxa::string8_t("u"), {}); }, oxa::eInvalidArgument, {},
         0},
        {"unregister", [] {}, [&] { return facade->Unregister(); }, oxa::sOk, {"Unregister()"}, 0},
        {"unregister refused", [&] { client.results["Unregister"] = oxa::eInvalidState; },
         [&] { return facade->Unregister(); }, oxa::eFail, {"Unregister()"}, 0},
        {"cancel", [] {}, [&] { return facade->CancelRegistration(); }, oxa::sOk, {"CancelRegistration()"}, 0},
        {"unregister at uninstall",
         [] {}, [&] { return facade->UnregisterOnUninstall(UnregisterOptions{true, false}); }, oxa::sOk,
         {"UnregisterOnUninstall(1,0)"}, 0},
        {"unregister at uninstall, other flag",
         [&] { client.results["UnregisterOnUninstall"] = oxa::eUnexpected; },
         [&] { return facade->UnregisterOnUninstall(UnregisterOptions{false, true}); }, oxa::eFail,
         {"UnregisterOnUninstall(0,1)"}, 0},
        {"status request", [] {}, [&] { return facade->RequestAccountActivationStatusUpdate(); }, oxa::sOk,
         {"RequestAccountStatusUpdate()"}, 0},
        {"status request refused", [&] { client.results["RequestAccountStatusUpdate"] = oxa::eInvalidState; },
         [&] { return facade->RequestAccountActivationStatusUpdate(); }, oxa::eFail,
         {"RequestAccountStatusUpdate()"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.results.clear();
        database.locked = true;
        database.answersImpl = true;
        database.marks = 0;
        Offer<IDatabase>(static_cast<IDatabase*>(&database));
        c.prepare();
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(client.Take(), c.calls);
        EXPECT_EQ(database.marks, c.marks);
    }
    EXPECT_EQ(Failed("NimbInteractionImpl::Register"), 4);
    EXPECT_EQ(Failed("NimbInteractionImpl::RegisterByInstallerToken"), 3);

    // A registration is only started on a device that is neither registered nor busy.
    for (unsigned int status = 1; status <= 5; ++status) {
        client.connectionStatus = connection_status::Type::from_value(status);
        EXPECT_EQ(facade->Register(login, password), oxa::eInvalidState) << status;
        EXPECT_EQ(facade->CreateNewAccount(login, password, false), oxa::eInvalidState) << status;
        EXPECT_EQ(client.Take(), (Calls{"GetConnectionStatus()", "GetConnectionStatus()"}));
    }
    EXPECT_EQ(database.marks, 0);
}

TEST_F(NimbInteractionTest, StatusesAreAnsweredInTheVaultsVocabulary) {
    Start();
    const struct {
        connection_status::Enum agent;
        registration_status::Enum vault;
    } cases[] = {
        {connection_status::Unregistered, registration_status::Unregistered},
        {connection_status::Registering, registration_status::Connecting},
        {connection_status::Registered, registration_status::Connecting},
        {connection_status::Connecting, registration_status::Connecting},
        {connection_status::Connected, registration_status::Connected},
        {connection_status::Unregistering, registration_status::Unregistering},
    };
    for (const auto& c : cases) {
        client.connectionStatus = c.agent;
        registration_status::Type status;
        EXPECT_EQ(facade->GetRegistrationStatus(status), oxa::sOk);
        EXPECT_EQ(status, c.vault) << c.agent;
    }
    client.results["GetConnectionStatus"] = oxa::eNotFound;
    registration_status::Type status;
    EXPECT_EQ(facade->GetRegistrationStatus(status), oxa::eFail);

    client.activation = nimb::facade::AccountActivationStatus::Activated;
    bool activated = false;
    EXPECT_EQ(facade->GetAccountActivationStatus(activated), oxa::sOk);
    EXPECT_TRUE(activated);
    client.activation = nimb::facade::AccountActivationStatus::Unknown;
    EXPECT_EQ(facade->GetAccountActivationStatus(activated), oxa::sOk);
    EXPECT_FALSE(activated);
    client.results["GetAccountActivationStatus"] = oxa::eUnexpected;
    EXPECT_EQ(facade->GetAccountActivationStatus(activated), oxa::eFail);
    EXPECT_EQ(Failed("NimbInteractionImpl::GetAccountActivationStatus"), 1);
}

TEST_F(NimbInteractionTest, TheAccountIdIsAskedForOnlyWhileItIsNotKnown) {
    Start();
    const auto askedFor = [&] {
        oxa::string16_t id;
        const oxa::result_t r = facade->GetAccountId(id);
        const bool asked = !client.Take().empty();
        return std::make_tuple(r, Utf8(id), asked);
    };

    // Never registered: the agent has none, and is asked again next time.
    client.results["GetNimbOwnerId"] = oxa::eNotFound;
    EXPECT_EQ(askedFor(), std::make_tuple(oxa::eFail, std::string(), true));
    EXPECT_EQ(facade->VerifyAccountPassword(Utf16("pw")), oxa::eFail);
    EXPECT_TRUE(checker.checked.empty());
    client.Take();
    client.results.clear();

    client.ownerId = "first@example.com";
    EXPECT_EQ(askedFor(), std::make_tuple(oxa::sOk, client.ownerId, true));
    EXPECT_EQ(askedFor(), std::make_tuple(oxa::sOk, client.ownerId, false)) << "from the cache";

    // The owner-id event refreshes the cache without asking.
    const oxa::string16_t second = Utf16("second@example.com");
    EXPECT_EQ(ownerIdSubscription.Fire(&nimb::facade::INimbOwnerIdChangedEvent::OnNimbOwnerIdChanged, second),
              oxa::sOk);
    EXPECT_EQ(askedFor(), std::make_tuple(oxa::sOk, std::string("second@example.com"), false));
    EXPECT_EQ(services.locator.tracer.Count("OnNimbOwnerIdChanged(second@example.com)"), 1);

    // The password is checked for the cached account; the checker's answer comes back.
    for (const oxa::result_t answer : {oxa::sOk, oxa::sFalse}) {
        checker.result = answer;
        EXPECT_EQ(facade->VerifyAccountPassword(Utf16("pw")), answer);
    }
    checker.result = oxa::MakeResult(0xa0010002u);
    EXPECT_EQ(facade->VerifyAccountPassword(Utf16("pw")), oxa::eFail);
    EXPECT_EQ(checker.checked.size(), 3u);
    EXPECT_EQ(checker.checked.back(), std::make_pair(std::string("second@example.com"), std::string("pw")));

    // A failed unregistration keeps the cache, one at uninstall too; a successful
    // unregistration or cancellation empties it.
    struct Step {
        std::function<oxa::result_t()> call;
        bool asksAgain;
    };
    const Step steps[] = {
        {[&] {
             client.results["Unregister"] = oxa::eInvalidState;
             return facade->Unregister();
         },
         false},
        {[&] { return facade->UnregisterOnUninstall(UnregisterOptions{}); }, false},
        {[&] { return facade->Unregister(); }, true},
        {[&] { return facade->CancelRegistration(); }, true},
    };
    for (const Step& step : steps) {
        (void)step.call();
        client.Take();
        client.results.clear();
        EXPECT_EQ(std::get<2>(askedFor()), step.asksAgain);
    }
}

}  // namespace
