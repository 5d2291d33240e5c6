// The web account icon context as clients reach it through the database context: the icon
// written into the web account in the open transaction, the accounts it refuses, and its
// trace lines. Over a vault file.
#include "bl/iweb_account_icon_context.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bl/idatabase_context.h"
#include "dao/iaccounts_database.h"
#include "dao/iapp_account.h"
#include "dao/iweb_account.h"
#include "dao/iaccount_group.h"
#include "dao/vault_schema.h"
#include "database_context_fixture.h"
#include "vault_fixture.h"

namespace {

using vlt::dao::Guid;
using Bytes = std::vector<unsigned char>;

constexpr const char* kEntryLine = "WebAccountIconContextImpl::SetWebAccountIcon";
constexpr const char* kFailureLine = "bl\tWebAccountIconContextImpl::UpdateWebAccount() ";

oxa::guid_t ToOxa(const Guid& guid) {
    oxa::guid_t result;
    std::copy(guid.begin(), guid.end(), result.data);
    return result;
}

oxa::types::byte_vector_t IconOf(const Bytes& bytes) { return oxa::types::byte_vector_t(bytes.begin(), bytes.end()); }

class WebAccountIconContext : public bl_test::DatabaseContextFixture {
protected:
    void SetUp() override {
        DatabaseContextFixture::SetUp();
        m_icons = Get(&vlt::bl::IDatabaseContext::GetWebAccountIconContext);
        ASSERT_TRUE(m_icons);
        // A web account with every value set and an old icon, as the cloud had it.
        OnVault([&](const bl_test::DaoPtr& dao) {
            const auto accounts = dao->GetAccountsDatabase();
            const auto group = accounts->CreateWebAccountGroup(vlt::dao::RootWebAccountGroupGuid(), "group", Guid{});
            const auto account = accounts->CreateWebAccount("site", group->GetGuid(), Guid{});
            account->SetComment("comment");
            account->SetUrl("https://site.test/");
            account->SetFavorite(true);
            account->SetIcon({1, 2, 3});
            bl_test::MarkSynchronizedLongAgo(account);
            m_account = account->GetGuid();
            m_group = group->GetGuid();
            m_appAccount = accounts->CreateAppAccount("app", vlt::dao::RootAppAccountGroupGuid(), Guid{})->GetGuid();
        });
        m_locator.tracer.Clear();
    }

    // The stored web account (outside the transaction).
    boost::shared_ptr<vlt::dao::IWebAccount> Stored() {
        boost::shared_ptr<vlt::dao::IWebAccount> account;
        OnVault([&](const bl_test::DaoPtr& dao) { account = dao->GetAccountsDatabase()->GetWebAccount(m_account); });
        return account;
    }

    std::vector<std::string> Lines() { return m_locator.tracer.Lines(); }

    oxa::objptr_t<vlt::bl::IWebAccountIconContext> m_icons;
    Guid m_account, m_group, m_appAccount;
};

// The icon replaces the old one and nothing else; the account is stamped as changed and due
// for synchronization; each call traces its entry only.
TEST_F(WebAccountIconContext, TheIconReplacesTheAccountsOwn) {
    const Bytes icons[] = {{0x89, 'P', 'N', 'G', 0, 0xff}, {0x89, 'P', 'N', 'G', 0, 0xff}, {}};
    for (const Bytes& icon : icons) {
        SCOPED_TRACE(icon.size());
        Begin();
        EXPECT_EQ(m_icons->SetWebAccountIcon(ToOxa(m_account), IconOf(icon)), 0);
        Commit();
        const auto account = Stored();
        EXPECT_EQ(account->GetIcon(), icon);
        EXPECT_EQ(account->GetName(), "site");
        EXPECT_EQ(account->GetComment(), "comment");
        EXPECT_EQ(account->GetUrl(), "https://site.test/");
        EXPECT_TRUE(account->IsFavorite());
        EXPECT_EQ(account->GetParentGroup(), m_group);
        EXPECT_FALSE(account->IsSynchronized());
        EXPECT_GT(account->GetModifiedTime(), bl_test::LongAgo());
        bl_test::MarkSynchronizedLongAgo(account);  // the next call stamps it again
    }
    EXPECT_EQ(m_locator.tracer.Count(kEntryLine), 3);
    EXPECT_EQ(m_locator.tracer.Count(kFailureLine), 0);
}

// A rolled-back transaction leaves the former icon.
TEST_F(WebAccountIconContext, RollbackKeepsTheFormerIcon) {
    Begin();
    EXPECT_EQ(m_icons->SetWebAccountIcon(ToOxa(m_account), IconOf({9})), 0);
    Rollback();
    EXPECT_EQ(Stored()->GetIcon(), (Bytes{1, 2, 3}));
    EXPECT_TRUE(Stored()->IsSynchronized());
}

// Only a web account takes an icon: other GUIDs answer 0x8000004c without a failure line
// and write nothing.
TEST_F(WebAccountIconContext, WhatIsNoWebAccountIsNotFound) {
    const struct {
        const char* name;
        Guid guid;
    } cases[] = {{"application account", m_appAccount},
                 {"group", m_group},
                 {"root group", vlt::dao::RootWebAccountGroupGuid()},
                 {"no record", Guid{{0x42, 1}}},
                 {"null GUID", Guid{}}};
    Begin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_locator.tracer.Clear();
        EXPECT_EQ(m_icons->SetWebAccountIcon(ToOxa(c.guid), IconOf({9})), static_cast<oxa::result_t>(0x8000004cu));
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(kEntryLine), std::string::npos);
    }
    Commit();
    EXPECT_EQ(Stored()->GetIcon(), (Bytes{1, 2, 3}));
    EXPECT_TRUE(Stored()->IsSynchronized());
}

// Without a transaction (or without a vault) the context reaches no accounts: 0x8000006a,
// traced under the failure name, nothing written.
TEST_F(WebAccountIconContext, WithoutATransactionNothingIsReached) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        if (locked) Lock();
        m_locator.tracer.Clear();
        EXPECT_EQ(m_icons->SetWebAccountIcon(ToOxa(m_account), IconOf({9})), static_cast<oxa::result_t>(0x8000006au));
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find(kEntryLine), std::string::npos);
        EXPECT_EQ(m_locator.tracer.lineLevels[0], oxa::ITracer::kDebug);
        EXPECT_EQ(lines[1].rfind(kFailureLine, 0), 0u) << lines[1];
        EXPECT_EQ(m_locator.tracer.lineLevels[1], oxa::ITracer::kError);
    }
}

// The context answers its own interface and 0 with the same object, nothing else; its
// construction was traced.
TEST(WebAccountIconContextObject, InterfacesAndConstruction) {
    bl_test::ContextLocator locator;
    bl_test::QueueTimer timer;
    locator.ServeTimer(&timer);
    const bl_test::ContextFaces faces = bl_test::MakeContext(&locator);
    const std::string construction = "WebAccountIconContextImpl::WebAccountIconContextImpl";
    EXPECT_EQ(locator.tracer.Count("bl\t[web_account_icon_context_impl.cpp:"), 1);
    EXPECT_EQ(locator.tracer.Count("] " + construction), 1);
    oxa::objptr_t<vlt::bl::IWebAccountIconContext> icons;
    ASSERT_EQ(faces.context->GetWebAccountIconContext(icons.receive_typed()), 0);
    for (const oxa::iid_t iid : {oxa::iid_t{0}, oxa::iid_of<vlt::bl::IWebAccountIconContext>}) {
        void* out = nullptr;
        ASSERT_EQ(icons->QueryInterface(iid, &out), 0);
        EXPECT_EQ(out, static_cast<void*>(icons.get()));
        static_cast<vlt::bl::IWebAccountIconContext*>(out)->Release();
    }
    void* untouched = &locator;
    EXPECT_EQ(icons->QueryInterface(oxa::iid_of<vlt::bl::IDatabaseContext>, &untouched),
              static_cast<oxa::result_t>(0x80000001u));
    EXPECT_EQ(untouched, static_cast<void*>(&locator));
}

}  // namespace
