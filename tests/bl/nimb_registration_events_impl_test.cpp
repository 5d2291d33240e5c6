// The portal agent's registration and account events in the vault's vocabulary: the
// conversions of connection states and failure codes, and the two translators between the
// agent's event subscriptions (stand-ins) and the vault's own dispatchers, heard by a
// recording sink.
#include "bl/nimb_registration_events_impl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bl/event_dispatchers.h"
#include "event_sink_test_support.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/object.h"
#include "portal_fakes.h"
#include "support/service_locator.h"

namespace {

using namespace vlt::bl;
using nimb::facade::connection_status;
using test::CallLog;
using test::FakeAccountStatusSubscription;
using test::FakeConnectionStatusSubscription;
using test::RecordingSink;

TEST(NimbConversionsTest, ConnectionStatesAndFailureCodesGetTheVaultsValues) {
    const registration_status::Enum statuses[] = {
        registration_status::Unregistered, registration_status::Connecting, registration_status::Connecting,
        registration_status::Connecting,   registration_status::Connected,  registration_status::Unregistering,
        registration_status::Connecting,   registration_status::Connecting,
    };
    for (unsigned int agent = 0; agent < std::size(statuses); ++agent) {
        EXPECT_EQ(ToRegistrationStatus(connection_status::Type::from_value(agent)), statuses[agent]) << agent;
    }

    struct Code {
        std::uint32_t code;
        account_creation_error::Enum creation;
        registration_error::Enum registration;
    };
    const Code codes[] = {
        {0xa2ce0007u, account_creation_error::EmailAlreadyExists, registration_error::Unknown},
        {0xa2ce0008u, account_creation_error::PasswordNotStrong, registration_error::Unknown},
        {0xa2ce0009u, account_creation_error::InvalidRegistrationData, registration_error::Unknown},
        {0xa2ce000au, account_creation_error::InvalidEmailFormat, registration_error::Unknown},
        {0xa2ce0012u, account_creation_error::PasswordBlacklisted, registration_error::Unknown},
        {0xa2ce0003u, account_creation_error::Unknown, registration_error::BadCredentials},
        {0xa2ce0001u, account_creation_error::Unknown, registration_error::BadToken},
        {0xa2ce0002u, account_creation_error::Unknown, registration_error::Unknown},
        {0xa0010001u, account_creation_error::NetworkError, registration_error::NetworkError},
        {0xa001ffffu, account_creation_error::NetworkError, registration_error::NetworkError},
        {0x80000040u, account_creation_error::Unknown, registration_error::Unknown},
        {0x80010102u, account_creation_error::Unknown, registration_error::Unknown},
    };
    for (const Code& c : codes) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.code);
        EXPECT_EQ(ToAccountCreationError(oxa::MakeResult(c.code)), c.creation);
        EXPECT_EQ(ToRegistrationError(oxa::MakeResult(c.code)), c.registration);
    }
    // Only failures have a reason.
    for (const std::uint32_t success : {0u, 1u, 0x22ce0007u, 0x20010001u}) {
        EXPECT_THROW(ToAccountCreationError(oxa::MakeResult(success)), oxa::CheckFailedException) << success;
        EXPECT_THROW(ToRegistrationError(oxa::MakeResult(success)), oxa::CheckFailedException) << success;
    }
}

// The translators over a locator that offers the vault's two dispatchers and the agent's two
// subscriptions; a recording sink listens to the dispatchers.
class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(AccountDispatcher::Create(&locator, accountDispatcher.receive_typed()), oxa::sOk);
        ASSERT_EQ(RegistrationDispatcher::Create(&locator, registrationDispatcher.receive_typed()), oxa::sOk);
        ASSERT_EQ(accountDispatcher->Subscribe(static_cast<IAccountStatusEvent*>(&sink)), oxa::sOk);
        ASSERT_EQ(registrationDispatcher->Subscribe(static_cast<IRegistrationStatusEvent*>(&sink)), oxa::sOk);
        OfferDispatchers(true);
        locator.services.emplace_back(oxa::iid_of<nimb::facade::INimbAccountStatusEventSubscription>,
                                      &accountSubscription);
        locator.services.emplace_back(oxa::iid_of<nimb::facade::INimbConnectionStatusEventSubscription>,
                                      &connectionSubscription);
        ASSERT_EQ(AccountTranslator::Create(&locator, accountTranslator.receive_typed()), oxa::sOk);
        ASSERT_EQ(RegistrationTranslator::Create(&locator, registrationTranslator.receive_typed()), oxa::sOk);
    }
    void TearDown() override {
        // The subscriptions hold the translators; they go with their last reference here.
        accountSubscription.sinks.clear();
        connectionSubscription.sinks.clear();
        accountTranslator.reset();
        registrationTranslator.reset();
        EXPECT_EQ(accountSubscription.refs, 0);
        EXPECT_EQ(connectionSubscription.refs, 0);
    }

    void OfferDispatchers(bool offered) {
        std::erase_if(locator.services, [](const auto& entry) {
            return entry.first == oxa::iid_of<IAccountStatusEvent> || entry.first == oxa::iid_of<IRegistrationStatusEvent>;
        });
        if (!offered) return;
        locator.services.emplace_back(oxa::iid_of<IAccountStatusEvent>,
                                      static_cast<IAccountStatusEvent*>(accountDispatcher.get()));
        locator.services.emplace_back(oxa::iid_of<IRegistrationStatusEvent>,
                                      static_cast<IRegistrationStatusEvent*>(registrationDispatcher.get()));
    }

    using AccountDispatcher = oxa::Object<AccountStatusEventDispatcher, oxa::LocatorObjectFactory>;
    using RegistrationDispatcher = oxa::Object<RegistrationStatusEventDispatcher, oxa::LocatorObjectFactory>;
    using AccountTranslator = oxa::Object<helpers::AccountStatusEventTranslator, oxa::SimpleObjectFactory>;
    using RegistrationTranslator = oxa::Object<helpers::RegistrationStatusEventTranslator, oxa::SimpleObjectFactory>;

    CallLog log;
    RecordingSink sink{"client", log};
    FakeAccountStatusSubscription accountSubscription;
    FakeConnectionStatusSubscription connectionSubscription;
    oxa::test::ServiceLocator locator;
    oxa::objptr_t<AccountDispatcher> accountDispatcher;
    oxa::objptr_t<RegistrationDispatcher> registrationDispatcher;
    oxa::objptr_t<AccountTranslator> accountTranslator;
    oxa::objptr_t<RegistrationTranslator> registrationTranslator;
};

TEST_F(TranslatorTest, TheAgentsEventsReachTheVaultsListeners) {
    using Account = nimb::facade::INimbAccountStatusEvent;
    using Connection = nimb::facade::INimbConnectionStatusEvent;
    registrationTranslator->Subscribe();
    accountTranslator->Subscribe();
    ASSERT_EQ(connectionSubscription.sinks.size(), 1u);
    ASSERT_EQ(accountSubscription.sinks.size(), 1u);

    const connection_status::Type registered = connection_status::Registered;
    const connection_status::Type connected = connection_status::Connected;
    EXPECT_EQ(connectionSubscription.Fire(&Connection::OnConnectionStatusChanged, registered), oxa::sOk);
    EXPECT_EQ(connectionSubscription.Fire(&Connection::OnConnectionStatusChanged, connected), oxa::sOk);
    const oxa::datetime_t expiration = 130000000000000000;
    EXPECT_EQ(accountSubscription.Fire(&Account::OnAccountStatusChanged, true, expiration), oxa::sOk);
    EXPECT_EQ(accountSubscription.Fire(&Account::OnAccountCreationFailed, oxa::MakeResult(0xa2ce0007u)), oxa::sOk);
    // Told to stop after every registration failure, whatever the vault's listeners say.
    EXPECT_EQ(accountSubscription.Fire(&Account::OnRegistrationFailed, oxa::MakeResult(0xa2ce0003u)), oxa::eFail);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{
                              "client.OnRegistrationStatusChanged(1)",
                              "client.OnRegistrationStatusChanged(2)",
                              "client.OnAccountStatusChanged(true)",
                              "client.OnAccountCreationFailed(2)",
                              "client.OnRegistrationFailed(1)",
                          }));
    EXPECT_TRUE(locator.tracer.Count("OnConnectionStatusChangedNew Status: 2"));
    EXPECT_TRUE(locator.tracer.Count("OnAccountStatusChangedis activated: 1; expiration date: 130000000000000000"));
    EXPECT_TRUE(locator.tracer.Count("OnRegistrationFailederror: -1563557885"));

    registrationTranslator->Unsubscribe();
    accountTranslator->Unsubscribe();
    EXPECT_TRUE(connectionSubscription.sinks.empty());
    EXPECT_TRUE(accountSubscription.sinks.empty());
    registrationTranslator->Unsubscribe();  // nothing subscribed: nothing happens
    EXPECT_EQ(accountSubscription.Fire(&Account::OnAccountStatusChanged, false, expiration), oxa::sOk);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(TranslatorTest, AnEventThatCannotBePublishedIsAnsweredWithTheFailure) {
    // A success code given to a failure event: nothing reaches the clients.
    EXPECT_EQ(accountTranslator->OnAccountCreationFailed(oxa::sOk), oxa::eFail);
    EXPECT_EQ(accountTranslator->OnRegistrationFailed(oxa::sOk), oxa::eFail);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(locator.tracer.Count("AccountStatusEventTranslator::OnRegistrationFailed() oxa::Exception "), 1);

    // Without the vault's dispatchers: the locator's code.
    OfferDispatchers(false);
    const oxa::datetime_t expiration = 0;
    EXPECT_EQ(accountTranslator->OnAccountStatusChanged(false, expiration), oxa::eNoInterface);
    EXPECT_EQ(accountTranslator->OnRegistrationFailed(oxa::MakeResult(0xa2ce0001u)), oxa::eNoInterface);
    EXPECT_EQ(registrationTranslator->OnConnectionStatusChanged(connection_status::Connected), oxa::eNoInterface);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(locator.tracer.lineLevels.back(), oxa::ITracer::kError);
}

TEST_F(TranslatorTest, SubscriptionFailuresAreThrownWithTheirCode) {
    struct Case {
        const char* name;
        bool offered;
        oxa::result_t subscribe;
        oxa::result_t expected;
    };
    const Case cases[] = {
        {"no subscription service", false, oxa::sOk, oxa::eNoInterface},
        {"subscription refused", true, oxa::eOutOfMemory, oxa::eOutOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::erase_if(locator.services, [](const auto& entry) {
            return entry.first == oxa::iid_of<nimb::facade::INimbAccountStatusEventSubscription>;
        });
        if (c.offered) {
            locator.services.emplace_back(oxa::iid_of<nimb::facade::INimbAccountStatusEventSubscription>,
                                          &accountSubscription);
        }
        accountSubscription.subscribeResult = c.subscribe;
        try {
            accountTranslator->Subscribe();
            ADD_FAILURE() << "subscribed";
        } catch (const oxa::CheckResultFailedException& e) {
            EXPECT_EQ(e.Code(), c.expected);
        }
        EXPECT_EQ(accountSubscription.refs, 0) << "the subscription is not kept";
        EXPECT_NO_THROW(accountTranslator->Unsubscribe());
    }

    accountSubscription.subscribeResult = oxa::sOk;
    accountTranslator->Subscribe();
    accountSubscription.unsubscribeResult = oxa::eNotFound;
    try {
        accountTranslator->Unsubscribe();
        ADD_FAILURE() << "unsubscribed";
    } catch (const oxa::CheckResultFailedException& e) {
        EXPECT_EQ(e.Code(), oxa::eNotFound);
    }
    EXPECT_EQ(accountSubscription.refs, 0) << "the subscription is released all the same";
}

}  // namespace
