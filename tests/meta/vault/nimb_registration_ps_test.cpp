// The vault's cloud registration across processes, through the proxy and stub that the
// module's registration table makes: every method through the client's proxy
// reaches its own method of the agent's object with its arguments unchanged (UTF-16 and
// 8-bit strings beyond ASCII, the bool, both unregister options), the in-out values travel
// both ways, the agent's result codes come back unchanged, a failed call leaves the
// caller's values alone, and the stub refuses unknown numbers and damaged requests.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "nimb_registration_ps.h"
#include "support/counted.h"
#include "support/counting_allocator.h"
#include "vault_ps_link.h"

namespace {

using vlt::bl::INimbRegistration;
using vlt::bl::UnregisterOptions;
using vlt::bl::registration_status;
using vlt::meta::test::VaultLink;
using Log = std::vector<std::string>;

// UTF-16 text as ASCII, other code units as \uXXXX.
std::string Show(const oxa::string16_t& text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out;
}

// 8-bit text as ASCII, other bytes as \xXX.
std::string Show(const oxa::string8_t& text) {
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f) {
            out.push_back(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(b));
            out += escaped;
        }
    }
    return out;
}

oxa::string16_t Text(std::u16string_view text) { return oxa::string16_t(text.data(), text.size()); }

// The agent's cloud-account object: notes each call with what arrived and answers `result`;
// its read methods note the caller's value, then leave their own.
class FakeNimbRegistration : public oxa::test::Counted<INimbRegistration> {
public:
    oxa::result_t CreateNewAccount(const oxa::string16_t& login, const oxa::string16_t& password,
                                   bool adCompliance) override {
        return Note("CreateNewAccount(" + Show(login) + "," + Show(password) + "," + (adCompliance ? "true" : "false") +
                    ")");
    }
    oxa::result_t Register(const oxa::string16_t& login, const oxa::string16_t& password) override {
        return Note("Register(" + Show(login) + "," + Show(password) + ")");
    }
    oxa::result_t Unregister() override { return Note("Unregister()"); }
    oxa::result_t RegisterByInstallerToken(const oxa::string16_t& login, const oxa::string8_t& userId,
                                           const oxa::string8_t& sharedSecret) override {
        return Note("RegisterByInstallerToken(" + Show(login) + "," + Show(userId) + "," + Show(sharedSecret) + ")");
    }
    oxa::result_t CancelRegistration() override { return Note("CancelRegistration()"); }
    oxa::result_t UnregisterOnUninstall(const UnregisterOptions& options) override {
        return Note(std::string("UnregisterOnUninstall(") + (options.deleteAllPersistentData ? "delete" : "keep") + "," +
                    (options.clearSharedStorageDataForCurrentProduct ? "clear" : "leave") + ")");
    }
    oxa::result_t VerifyAccountPassword(const oxa::string16_t& password) override {
        return Note("VerifyAccountPassword(" + Show(password) + ")");
    }
    oxa::result_t GetAccountId(oxa::string16_t& accountId) override {
        const oxa::result_t r = Note("GetAccountId(" + Show(accountId) + ")");
        accountId = accountIdToGive;
        return r;
    }
    oxa::result_t GetAccountActivationStatus(bool& activated) override {
        const oxa::result_t r = Note(std::string("GetAccountActivationStatus(") + (activated ? "true" : "false") + ")");
        activated = activatedToGive;
        return r;
    }
    oxa::result_t GetRegistrationStatus(registration_status::Type& status) override {
        const oxa::result_t r = Note("GetRegistrationStatus(" + std::to_string(status.value()) + ")");
        status = statusToGive;
        return r;
    }
    oxa::result_t RequestAccountActivationStatusUpdate() const override {
        return const_cast<FakeNimbRegistration*>(this)->Note("RequestAccountActivationStatusUpdate()");
    }

    Log log;
    oxa::result_t result = oxa::sOk;
    oxa::string16_t accountIdToGive = Text(u"owner@example.org");
    bool activatedToGive = true;
    registration_status::Type statusToGive = registration_status::Unregistering;

private:
    oxa::result_t Note(std::string entry) {
        log.push_back(std::move(entry));
        return result;
    }
};

class NimbRegistrationProxy : public ::testing::Test {
protected:
    NimbRegistrationProxy() : link({oxa::iid_of<INimbRegistration>}), proxy(link.Connect<INimbRegistration>(&served)) {}

    FakeNimbRegistration served;
    VaultLink link;
    oxa::objptr_t<INimbRegistration> proxy;
};

// An allocator that looks at each block when it is freed: whether anything but zeros was
// left in it.
class InspectingAllocator : public oxa::test::CountingAllocator {
public:
    void* Allocate(std::uint32_t size) override {
        void* p = CountingAllocator::Allocate(size);
        if (p) sizes[p] = size;
        return p;
    }
    void* Reallocate(void* p, std::uint32_t size) override {
        sizes.erase(p);
        void* grown = CountingAllocator::Reallocate(p, size);
        if (grown) sizes[grown] = size;
        return grown;
    }
    void Free(void* p) override {
        if (sizes.count(p)) {
            const auto* bytes = static_cast<const unsigned char*>(p);
            for (std::uint32_t i = 0; i < sizes[p]; ++i) dirtyFrees += bytes[i] != 0 ? 1 : 0;
            sizes.erase(p);
        }
        CountingAllocator::Free(p);
    }

    std::map<void*, std::uint32_t> sizes;
    int dirtyFrees = 0;
};

TEST(NimbRegistrationSecrets, StubCopyOfASecretIsOverwrittenBeforeItsMemoryGoes) {
    using Element16 = vlt::meta::InSecret<oxa::string16_t>::StubElement;
    using Element8 = vlt::meta::InSecret<oxa::string8_t>::StubElement;
    const std::u16string_view secrets[] = {u"pw", u"a password longer than the inline room of a string"};
    for (const std::u16string_view secret : secrets) {
        SCOPED_TRACE(std::string(secret.begin(), secret.end()));
        InspectingAllocator allocator;
        // The element's own bytes (a short string lives inside them) and a heap block of a
        // long one: neither keeps the secret once the element is gone.
        alignas(Element16) unsigned char place16[sizeof(Element16)];
        auto* element16 = ::new (place16) Element16();
        element16->storage = oxa::string16_t(secret.data(), secret.size(), &allocator);
        element16->~Element16();
        alignas(Element8) unsigned char place8[sizeof(Element8)];
        auto* element8 = ::new (place8) Element8();
        const std::string narrow(secret.begin(), secret.end());
        element8->storage = oxa::string8_t(narrow.data(), narrow.size(), &allocator);
        element8->~Element8();

        EXPECT_EQ(allocator.live, 0);
        EXPECT_EQ(allocator.dirtyFrees, 0);
        const std::u16string_view left16(reinterpret_cast<const char16_t*>(place16), sizeof place16 / 2);
        const std::string_view left8(reinterpret_cast<const char*>(place8), sizeof place8);
        EXPECT_EQ(left16.find(secret.substr(0, 2)), std::u16string_view::npos);
        EXPECT_EQ(left8.find(narrow.substr(0, 2)), std::string_view::npos);
    }
}

// Each call through the proxy: what the agent's object notes.
struct Call {
    const char* name;
    std::function<oxa::result_t(INimbRegistration&)> call;
    std::string noted;
    // Whether the request carries arguments (those without have nothing to damage).
    bool inputs = true;
};

std::vector<Call> EveryMethod() {
    const oxa::string16_t login = Text(u"j\u00f6rg@b\u00fccher.example");
    return {
        {"0 with adCompliance false",
         [login](INimbRegistration& r) { return r.CreateNewAccount(login, Text(u"pw-1"), false); },
         "CreateNewAccount(j\\u00f6rg@b\\u00fccher.example,pw-1,false)"},
        {"0 with adCompliance true",
         [](INimbRegistration& r) { return r.CreateNewAccount(Text(u"a"), Text(u"\u20ac"), true); },
         "CreateNewAccount(a,\\u20ac,true)"},
        {"1", [](INimbRegistration& r) { return r.Register(Text(u"id"), Text(u"secret")); }, "Register(id,secret)"},
        {"2", [](INimbRegistration& r) { return r.Unregister(); }, "Unregister()", false},
        {"3 beyond ASCII",
         [login](INimbRegistration& r) {
             return r.RegisterByInstallerToken(login, oxa::string8_t("user\xc3\xa9"), oxa::string8_t("\x01\xff"));
         },
         "RegisterByInstallerToken(j\\u00f6rg@b\\u00fccher.example,user\\xc3\\xa9,\\x01\\xff)"},
        {"4", [](INimbRegistration& r) { return r.CancelRegistration(); }, "CancelRegistration()", false},
        {"5 keep, leave", [](INimbRegistration& r) { return r.UnregisterOnUninstall(UnregisterOptions{}); },
         "UnregisterOnUninstall(keep,leave)"},
        {"5 delete, leave",
         [](INimbRegistration& r) { return r.UnregisterOnUninstall(UnregisterOptions{true, false}); },
         "UnregisterOnUninstall(delete,leave)"},
        {"5 keep, clear", [](INimbRegistration& r) { return r.UnregisterOnUninstall(UnregisterOptions{false, true}); },
         "UnregisterOnUninstall(keep,clear)"},
        {"6", [](INimbRegistration& r) { return r.VerifyAccountPassword(Text(u"")); }, "VerifyAccountPassword()"},
        {"10", [](const INimbRegistration& r) { return r.RequestAccountActivationStatusUpdate(); },
         "RequestAccountActivationStatusUpdate()", false},
    };
}

TEST_F(NimbRegistrationProxy, EachMethodReachesItsOwnWithItsArgumentsAndResult) {
    for (const oxa::result_t answer : {oxa::sOk, oxa::sFalse, oxa::eInvalidState, oxa::eFail}) {
        served.result = answer;
        for (const Call& c : EveryMethod()) {
            SCOPED_TRACE(testing::Message() << "method " << c.name << ", answer " << answer);
            served.log.clear();
            EXPECT_EQ(c.call(*proxy), answer);
            EXPECT_EQ(served.log, Log{c.noted});
        }
    }
}

TEST_F(NimbRegistrationProxy, ReadMethodsCarryTheirValueBothWays) {
    // The caller's value reaches the agent and the agent's value replaces it, also when
    // the agent answers a failure.
    for (const oxa::result_t answer : {oxa::sOk, oxa::eFail}) {
        SCOPED_TRACE(answer);
        served.result = answer;
        served.log.clear();
        oxa::string16_t accountId = Text(u"previous\u00e9");
        bool activated = false;
        registration_status::Type status = registration_status::Connected;
        EXPECT_EQ(proxy->GetAccountId(accountId), answer);
        EXPECT_EQ(proxy->GetAccountActivationStatus(activated), answer);
        EXPECT_EQ(proxy->GetRegistrationStatus(status), answer);
        EXPECT_EQ(served.log, (Log{"GetAccountId(previous\\u00e9)", "GetAccountActivationStatus(false)",
                                   "GetRegistrationStatus(2)"}));
        EXPECT_EQ(accountId, served.accountIdToGive);
        EXPECT_TRUE(activated);
        EXPECT_EQ(status.value(), 3u);
    }
    // A status beyond the known values arrives as it is.
    served.statusToGive = registration_status::Type::from_value(0x1234u);
    registration_status::Type status;
    EXPECT_EQ(proxy->GetRegistrationStatus(status), oxa::eFail);
    EXPECT_EQ(status.value(), 0x1234u);
}

TEST_F(NimbRegistrationProxy, FailedCallLeavesTheCallersValuesAlone) {
    link.client.closed = true;
    oxa::string16_t accountId = Text(u"mine");
    bool activated = false;
    registration_status::Type status = registration_status::Connecting;
    EXPECT_EQ(proxy->GetAccountId(accountId), oxa::eConnectionClosing);
    EXPECT_EQ(proxy->GetAccountActivationStatus(activated), oxa::eConnectionClosing);
    EXPECT_EQ(proxy->GetRegistrationStatus(status), oxa::eConnectionClosing);
    EXPECT_EQ(proxy->Register(Text(u"id"), Text(u"pw")), oxa::eConnectionClosing);
    EXPECT_EQ(accountId, Text(u"mine"));
    EXPECT_FALSE(activated);
    EXPECT_EQ(status.value(), 1u);
    EXPECT_TRUE(served.log.empty());
    link.client.closed = false;
}

TEST_F(NimbRegistrationProxy, StubRefusesUnknownNumbersAndDamagedRequests) {
    const oxa::objptr_t<oxa::IObjectStub2> stub = link.StubOf<INimbRegistration>(&served);
    EXPECT_EQ(link.Invoke(stub.get(), 11, {0x01}), oxa::eMethodNotFound);
    EXPECT_EQ(link.Invoke(stub.get(), 1000, {0x01, 0x02, 0x03}), oxa::eRemoteCallFailed);
    EXPECT_TRUE(served.log.empty());

    const auto calls = [this] { return static_cast<int>(served.log.size()); };
    for (const Call& c : EveryMethod()) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.call(*proxy), 0);
        if (c.inputs) link.ExpectDamagedRequestsHandled<INimbRegistration>(&served, calls);
    }
    oxa::string16_t accountId = Text(u"x");
    ASSERT_EQ(proxy->GetAccountId(accountId), oxa::sOk);
    link.ExpectDamagedRequestsHandled<INimbRegistration>(&served, calls);
}

}  // namespace
