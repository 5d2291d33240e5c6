// Opening the vault through the data-access factories: a new vault, the password and token
// checks, and the translation of storage errors into the data-access exceptions.

#include <string>

#include <gtest/gtest.h>

#include "crypto/impl/buffer.h"
#include "crypto/impl/sqlite3_exception.h"
#include "dao/base_database_impl.h"
#include "dao/dao_exceptions.h"
#include "dao/iaccounts_database.h"
#include "dao/iaddresses_database.h"
#include "dao/ibank_cards_database.h"
#include "dao/ibookmarks_database.h"
#include "dao/iidentities_database.h"
#include "dao/isecure_memos_database.h"
#include "dao/token.h"
#include "dao_test_support.h"
#include "vault_test_support.h"

namespace {

using boost::shared_ptr;
using vlt::dao::IDao;

class CreateDaoTest : public ::testing::Test {
protected:
    std::string Path() const { return m_folder.File("vault.db"); }
    std::string SidePath() const { return Path() + "-crypto"; }

    vault_test::TempFolder m_folder;
};

TEST_F(CreateDaoTest, NewPathGivesAVaultWithItsTablesAndRootGroups) {
    const shared_ptr<IDao> dao = dao_test::OpenDao(Path(), "pw");
    EXPECT_TRUE(vault_test::Exists(Path()));
    EXPECT_TRUE(vault_test::Exists(SidePath()));

    auto& connection = *boost::dynamic_pointer_cast<vlt::dao::BaseDatabaseImpl<IDao>>(dao)->GetConnection();
    EXPECT_EQ(vault_test::CountRows(connection, "SELECT name FROM sqlite_master WHERE type='table'"), 24);
    EXPECT_NE(dao->GetAccountsDatabase()->GetRootWebAccountGroup(), nullptr);
    EXPECT_NE(dao->GetAccountsDatabase()->GetRootAppAccountGroup(), nullptr);
    EXPECT_NE(dao->GetBookmarksDatabase()->GetRootBookmarkGroup(), nullptr);
    EXPECT_NE(dao->GetSecureMemosDatabase()->GetRootSecureMemoGroup(), nullptr);
    EXPECT_NE(dao->GetAddressesDatabase()->GetRootGroup(), nullptr);
    EXPECT_NE(dao->GetBankCardsDatabase()->GetRootGroup(), nullptr);
    EXPECT_EQ(dao->GetIdentitiesDatabase(), dao->GetIdentitiesDatabase()) << "the same database on every call";

    // Opening again finds everything and makes nothing twice.
    const shared_ptr<IDao> again = dao_test::OpenDao(Path(), "pw");
    EXPECT_EQ(vault_test::CountRows(connection, "SELECT guid FROM groups"), 6);
}

TEST_F(CreateDaoTest, WrongPasswordLeavesBothFilesAsTheyWere) {
    dao_test::OpenDao(Path(), "pw")->GetSecureMemosDatabase()->CreateSecureMemo("memo", {}, {});
    const std::string vault = vault_test::ReadAll(Path());
    const std::string side = vault_test::ReadAll(SidePath());

    try {
        dao_test::OpenDao(Path(), "wrong");
        ADD_FAILURE() << "opened";
    } catch (const vlt::dao::DaoPasswordException& e) {
        EXPECT_STREQ(e.what(), "The password is incorrect");
    }
    EXPECT_EQ(vault_test::ReadAll(Path()), vault);
    EXPECT_EQ(vault_test::ReadAll(SidePath()), side);
    EXPECT_NO_THROW(dao_test::OpenDao(Path(), "pw"));
}

// Every other storage error is a DaoDatabaseException with the storage error's text.
TEST_F(CreateDaoTest, OtherStorageErrorsBecomeDatabaseExceptions) {
    struct Case {
        const char* name;
        std::string path;
        int code;
    };
    dao_test::OpenDao(Path(), "pw");
    std::string side = vault_test::ReadAll(SidePath());
    side[0] ^= 0x5a;
    vault_test::WriteAll(SidePath(), side);
    const Case cases[] = {
        {"side file with a wrong signature", Path(), 11},
        {"folder that does not exist", m_folder.File("missing/vault.db"), 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            dao_test::OpenDao(c.path, "pw");
            ADD_FAILURE() << "opened";
        } catch (const vlt::dao::DaoDatabaseException& e) {
            EXPECT_EQ(std::string(e.what()), vlt::crypto::sqlite::GetSQLiteErrorText(c.code));
        }
    }
}

TEST_F(CreateDaoTest, AccessTokens) {
    shared_ptr<IDao> dao = dao_test::OpenDao(Path(), "pw");
    const shared_ptr<vlt::dao::IToken> before = dao->GetAccessToken();
    EXPECT_EQ(before->GetValue().size(), 84u);
    const vlt::dao::Guid memo = dao->GetSecureMemosDatabase()->CreateSecureMemo("memo", {}, {})->GetGuid();

    const shared_ptr<IDao> byToken = dao_test::OpenDaoWithToken(Path(), before);
    EXPECT_NE(byToken->GetSecureMemosDatabase()->GetSecureMemo(memo), nullptr);

    dao->ChangePassword(vault_test::Secret("new"));
    const shared_ptr<vlt::dao::IToken> after = dao->GetAccessToken();
    dao.reset();

    const auto invalid = [&](const shared_ptr<vlt::dao::IToken>& token, const char* name) {
        SCOPED_TRACE(name);
        try {
            dao_test::OpenDaoWithToken(Path(), token);
            ADD_FAILURE() << "opened";
        } catch (const vlt::dao::DaoInvalidAccessTokenException& e) {
            EXPECT_STREQ(e.what(), "The access token is invalid");
        }
    };
    invalid(before, "taken before the change of password");
    invalid(vlt::dao::CreateToken(vlt::crypto::Buffer(10, 1)), "too short");
    invalid(shared_ptr<vlt::dao::IToken>(), "none");
    EXPECT_NE(dao_test::OpenDaoWithToken(Path(), after)->GetSecureMemosDatabase()->GetSecureMemo(memo), nullptr);
}

}  // namespace
