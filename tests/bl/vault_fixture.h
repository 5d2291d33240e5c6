#pragma once

// A vault for the tests of the entity operations that read and write real records: one
// vault file per test suite in a private folder, opened once through the data-access
// factory, and for each test a working copy in memory in front of it (as a business-logic
// transaction has), so that every test starts from the empty vault.

#include <memory>
#include <string>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "dao/dao_test_support.h"
#include "dao/iaccounts_database.h"
#include "dao/idao.h"
#include "dao/iidentities_database.h"
#include "dao/isecure_memos_database.h"
#include "dao/vault_schema.h"

namespace bl_test {

class VaultFixture : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        s_folder = std::make_unique<vault_test::TempFolder>();
        s_vault = dao_test::OpenDao(s_folder->File("vault.db"), "password");
    }
    static void TearDownTestSuite() {
        s_vault.reset();
        s_folder.reset();
    }

    boost::shared_ptr<vlt::dao::IDao> dao = s_vault->CreateInMemoryDatabase();
    boost::shared_ptr<vlt::dao::IAccountsDatabase> accounts = dao->GetAccountsDatabase();
    boost::shared_ptr<vlt::dao::ISecureMemosDatabase> memos = dao->GetSecureMemosDatabase();
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> identities = dao->GetIdentitiesDatabase();

private:
    static inline std::unique_ptr<vault_test::TempFolder> s_folder;
    static inline boost::shared_ptr<vlt::dao::IDao> s_vault;
};

// A time long past, whole seconds, as records keep it.
inline vlt::dao::PosixTime LongAgo() {
    return vlt::dao::PosixTime(boost::gregorian::date(2001, 2, 3), boost::posix_time::time_duration(4, 5, 6));
}

// Makes record look as if the cloud had it: an old modification time, synchronized, stored.
template <class Record>
void MarkSynchronizedLongAgo(const boost::shared_ptr<Record>& record) {
    record->SetModifiedTime(LongAgo());
    record->SetSynchronized(true);
    record->Flush();
}

}  // namespace bl_test
