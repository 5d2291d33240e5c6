// The login entry: its rows, the password kept only in its encrypted form under the page key
// (and moved to another key by ReEncrypt), the expiration date, and the look-up of the links
// that point at the login.

#include <exception>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include "account_entries_test_support.h"
#include "crypto/impl/crypto_key.h"
#include "dao/base64.h"
#include "dao/dao_exceptions.h"
#include "dao/login_impl.h"
#include "dao/value_cipher.h"
#include "statement_trace.h"

namespace {

using namespace account_test;
using vlt::dao::EventKind;
using vlt::dao::Guid;
using vlt::dao::ILogin;
using vlt::dao::LoginImpl;
using Rows = std::vector<std::vector<std::string>>;

class Login : public AccountEntries {
protected:
    boost::shared_ptr<LoginImpl> MakeLogin(const vlt::dao::ConnectionList& connections) {
        return boost::make_shared<LoginImpl>(connections, m_center.List<NotificationCenter::kLogins>(), m_journal);
    }
    boost::shared_ptr<LoginImpl> NewLogin(const std::string& guid) {
        const boost::shared_ptr<LoginImpl> login = MakeLogin(Connections());
        login->SetUserName("user");
        login->Create(G(guid));
        return login;
    }
    // The stored password column of a login on the working connection.
    std::string StoredPassword(const std::string& guid) { return RowsOf(*m_memory, "logins", guid).at(0).at(2); }

    boost::shared_ptr<vlt::crypto::IKey> PageKey() const { return vlt::dao::GetCryptoKey(Connections()); }
    static boost::shared_ptr<vlt::crypto::IKey> OtherKey() {
        return vlt::crypto::CreateKeyFromData(vlt::crypto::Buffer(32, 0x5A));
    }
};

TEST_F(Login, CreateStoresTheTwoRowsAndPostsOneAdded) {
    entry_test::Recorder<ILogin> heard;
    ListHeardBy<NotificationCenter::kLogins>(heard);
    const boost::shared_ptr<LoginImpl> login = NewLogin(kGuidA);
    EXPECT_EQ(RowsOf(*m_memory, "entries", kGuidA),
              (Rows{{kGuidA, "logins", vlt::dao::DateTimeToString(login->GetModifiedTime()), "", "0", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "logins", kGuidA), (Rows{{kGuidA, "user", "", "", ""}}));
    ASSERT_EQ(heard.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(heard.heard[0].entity, login);
}

TEST_F(Login, ThePasswordIsStoredOnlyEncryptedUnderThePageKey) {
    const boost::shared_ptr<LoginImpl> login = NewLogin(kGuidA);
    EXPECT_EQ(login->GetPassword(), "");

    const std::string password = "correct horse";
    login->SetPassword(password);
    login->Flush();
    const std::string stored = StoredPassword(kGuidA);
    EXPECT_EQ(stored.size(), 44u);
    EXPECT_EQ(stored.find(password), std::string::npos);
    const vlt::crypto::Buffer decoded = vlt::dao::DecodeBase64(stored);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()).find(password), std::string::npos);
    EXPECT_EQ(vlt::dao::DecryptValue(Connections(), PageKey(), stored), password);
    EXPECT_EQ(login->GetPassword(), password);

    // A fresh IV each time: the same password stores differently and reads the same.
    login->SetPassword(password);
    login->Flush();
    EXPECT_NE(StoredPassword(kGuidA), stored);
    EXPECT_EQ(login->GetPassword(), password);

    // The lengths follow the padded blocks; the empty password is encrypted too.
    for (const auto& [text, length] : std::vector<std::pair<std::string, std::size_t>>{
             {"", 44}, {std::string(15, 'x'), 44}, {std::string(16, 'x'), 64}, {std::string(32, 'x'), 88}}) {
        login->SetPassword(text);
        login->Flush();
        EXPECT_EQ(StoredPassword(kGuidA).size(), length) << text;
        EXPECT_EQ(login->GetPassword(), text);
    }

    // A loaded login reads the stored form.
    login->SetPassword("it's mine");
    login->Flush();
    const boost::shared_ptr<LoginImpl> loaded = MakeLogin(Connections());
    ASSERT_TRUE(loaded->Load(G(kGuidA)));
    EXPECT_EQ(loaded->GetPassword(), "it's mine");
}

TEST_F(Login, ReEncryptMovesThePasswordToTheNewKeyAndFlushesWithoutStamping) {
    entry_test::Recorder<ILogin> heard;
    ListHeardBy<NotificationCenter::kLogins>(heard);
    const boost::shared_ptr<LoginImpl> login = NewLogin(kGuidA);
    login->SetPassword("secret");
    login->SetSynchronized(true);
    login->SetModifiedTime(kLongAgo);
    login->Flush();
    const std::string before = StoredPassword(kGuidA);

    login->ReEncrypt(OtherKey(), PageKey());
    const std::string moved = StoredPassword(kGuidA);
    EXPECT_NE(moved, before);
    EXPECT_EQ(vlt::dao::DecryptValue(Connections(), OtherKey(), moved), "secret");
    EXPECT_EQ(login->GetModifiedTime(), kLongAgo);
    EXPECT_TRUE(login->IsSynchronized());
    EXPECT_EQ(RowsOf(*m_memory, "entries", kGuidA)[0][5], "1");
    EXPECT_EQ(heard.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Changed, EventKind::Changed}));

    // Back again; one key as both arguments keeps the text under a fresh IV.
    login->ReEncrypt(PageKey(), OtherKey());
    EXPECT_EQ(login->GetPassword(), "secret");
    login->ReEncrypt(PageKey(), PageKey());
    EXPECT_NE(StoredPassword(kGuidA), moved);
    EXPECT_EQ(login->GetPassword(), "secret");

    // An empty column is stored as the encryption of the empty text.
    const boost::shared_ptr<LoginImpl> empty = NewLogin(kGuidB);
    empty->ReEncrypt(PageKey(), PageKey());
    EXPECT_EQ(StoredPassword(kGuidB).size(), 44u);
    EXPECT_EQ(empty->GetPassword(), "");
}

TEST_F(Login, AValueThatDoesNotDecryptChangesNothing) {
    entry_test::Recorder<ILogin> heard;
    const boost::shared_ptr<LoginImpl> stored = NewLogin(kGuidA);
    ListHeardBy<NotificationCenter::kLogins>(heard);
    // A ciphertext that is no whole number of blocks, and a value shorter than an IV.
    const std::string damaged = vlt::dao::EncodeBase64(std::vector<unsigned char>(16 + 15, 7));
    const std::string shortValue = vlt::dao::EncodeBase64(std::vector<unsigned char>(15, 7));
    for (const std::string& value : {damaged, shortValue}) {
        SCOPED_TRACE(value);
        m_memory->Execute("UPDATE logins SET password='" + value + "'");
        const boost::shared_ptr<LoginImpl> login = MakeLogin(Connections());
        ASSERT_TRUE(login->Load(G(kGuidA)));
        if (value == damaged) {
            EXPECT_THROW(login->GetPassword(), vlt::dao::DaoCipherException);
            EXPECT_THROW(login->ReEncrypt(OtherKey(), PageKey()), vlt::dao::DaoCipherException);
        } else {
            EXPECT_THROW(login->ReEncrypt(OtherKey(), PageKey()), std::exception);
        }
        EXPECT_EQ(StoredPassword(kGuidA), value);
    }
    EXPECT_TRUE(heard.heard.empty());
}

TEST_F(Login, AfterAChangeOfThePageKeyThePasswordReadsOnceReEncrypted) {
    const boost::shared_ptr<LoginImpl> login = MakeLogin(FileOnly());
    login->Create(G(kGuidA));
    login->SetPassword("secret");
    login->Flush();
    const boost::shared_ptr<vlt::crypto::IKey> oldKey = vlt::dao::GetCryptoKey(FileOnly());
    m_file->ChangePassword(vault_test::Secret("new password"));
    const boost::shared_ptr<vlt::crypto::IKey> newKey = vlt::dao::GetCryptoKey(FileOnly());
    ASSERT_NE(oldKey->GetData(), newKey->GetData());

    login->ReEncrypt(newKey, oldKey);
    EXPECT_EQ(login->GetPassword(), "secret");
    EXPECT_EQ(vlt::dao::DecryptValue(FileOnly(), newKey, RowsOf(*m_file, "logins", kGuidA)[0][2]), "secret");
}

TEST_F(Login, SettersStampAndFlushWritesTheFiveColumns) {
    const boost::shared_ptr<LoginImpl> login = NewLogin(kGuidA);
    const boost::posix_time::ptime expiry(boost::gregorian::date(2031, 5, 6), boost::posix_time::hours(7));
    ExpectEachSetterStamps(*login, {
                                       {"SetUserName", [&] { login->SetUserName("O'Brien"); }},
                                       {"SetPassword", [&] { login->SetPassword("p"); }},
                                       {"SetComment", [&] { login->SetComment("c'c"); }},
                                       {"SetExpirationDate", [&] { login->SetExpirationDate(expiry); }},
                                   });
    EXPECT_EQ(RowsOf(*m_memory, "logins", kGuidA), (Rows{{kGuidA, "user", "", "", ""}}));
    login->Flush();
    const Rows rows = RowsOf(*m_memory, "logins", kGuidA);
    EXPECT_EQ(rows[0][1], "O'Brien");
    EXPECT_EQ(rows[0][3], "c'c");
    EXPECT_EQ(rows[0][4], vlt::dao::DateTimeToString(expiry));

    const boost::shared_ptr<LoginImpl> loaded = MakeLogin(Connections());
    ASSERT_TRUE(loaded->Load(G(kGuidA)));
    EXPECT_EQ(loaded->GetUserName(), "O'Brien");
    EXPECT_EQ(loaded->GetComment(), "c'c");
    EXPECT_EQ(loaded->GetExpirationDate(), boost::optional<vlt::dao::PosixTime>(expiry));
}

TEST_F(Login, TheExpirationDateIsOptionalAndWholeSeconds) {
    const boost::shared_ptr<LoginImpl> login = NewLogin(kGuidA);
    EXPECT_EQ(login->GetExpirationDate(), boost::none);
    const boost::posix_time::ptime second(boost::gregorian::date(2030, 1, 2), boost::posix_time::seconds(3));
    login->SetExpirationDate(second + boost::posix_time::milliseconds(450));
    EXPECT_EQ(login->GetExpirationDate(), boost::optional<vlt::dao::PosixTime>(second));
    login->SetExpirationDate(boost::none);
    EXPECT_EQ(login->GetExpirationDate(), boost::none);
    login->Flush();
    EXPECT_EQ(RowsOf(*m_memory, "logins", kGuidA)[0][4], "");
}

TEST_F(Login, DeleteRemovesTheRowsJournalsThemAndPostsOneDeleted) {
    entry_test::Recorder<ILogin> heard;
    ListHeardBy<NotificationCenter::kLogins>(heard);
    const boost::shared_ptr<LoginImpl> login = NewLogin(kGuidA);
    login->Delete();
    EXPECT_EQ(RowsOf(*m_memory, "entries", kGuidA), Rows{});
    EXPECT_EQ(RowsOf(*m_memory, "logins", kGuidA), Rows{});
    EXPECT_EQ(m_journal->GetRecords(vlt::dao::Journal::kRemoval, "entries"), std::vector<Guid>{G(kGuidA)});
    EXPECT_EQ(m_journal->GetRecords(vlt::dao::Journal::kRemoval, "logins"), std::vector<Guid>{G(kGuidA)});
    EXPECT_EQ(heard.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Deleted}));

    // Without a journal nothing is journalled and nothing fails.
    const boost::shared_ptr<LoginImpl> unjournalled =
        boost::make_shared<LoginImpl>(Connections(), m_center.List<NotificationCenter::kLogins>(), nullptr);
    unjournalled->Create(G(kGuidB));
    unjournalled->Delete();
    EXPECT_EQ(RowsOf(*m_memory, "logins", kGuidB), Rows{});
}

TEST_F(Login, TheLinksOfALoginComeFromEveryConnection) {
    const boost::shared_ptr<LoginImpl> login = NewLogin(kGuidA);
    auto addLink = [&](vlt::dao::Database& connection, const std::string& guid, const std::string& login, int deleted) {
        connection.Execute("INSERT INTO entries VALUES ('" + guid + "','accounts_logins','','','" +
                           std::to_string(deleted) + "','0')");
        connection.Execute("INSERT INTO accounts_logins VALUES ('" + guid + "','" + login + "','acc')");
    };
    addLink(*m_memory, kGuidD, kGuidA, 0);
    addLink(*m_file, kGuidD, kGuidA, 0);
    addLink(*m_memory, kGuidC, kGuidA, 1);
    addLink(*m_file, kGuidC, kGuidA, 0);
    addLink(*m_file, kGuidB, kGuidA, 0);
    addLink(*m_file, kParent, kGuidB, 0);  // another login's

    EXPECT_EQ(login->GetAccountLinkGuids(false), (std::vector<Guid>{G(kGuidB), G(kGuidC), G(kGuidD)}));
    EXPECT_EQ(login->GetAccountLinkGuids(true), (std::vector<Guid>{G(kGuidB), G(kGuidD)}));
    m_journal->AddCopiedGuid(kGuidB);
    EXPECT_EQ(login->GetAccountLinkGuids(false), (std::vector<Guid>{G(kGuidC), G(kGuidD)}));

    vault_test::StatementTrace trace(*m_memory);
    login->GetAccountLinkGuids(true);
    EXPECT_EQ(trace.Statements(), std::vector<std::string>{
                                      "SELECT accounts_logins.guid,entries.is_deleted FROM accounts_logins,entries "
                                      "WHERE ((entries.guid==accounts_logins.guid)AND(accounts_logins.login=='" +
                                      kGuidA + "'))"});

    const boost::shared_ptr<LoginImpl> unlisted =
        boost::make_shared<LoginImpl>(vlt::dao::ConnectionList{}, m_center.List<NotificationCenter::kLogins>(),
                                      m_journal);
    EXPECT_TRUE(unlisted->GetAccountLinkGuids(false).empty());
}

}  // namespace
