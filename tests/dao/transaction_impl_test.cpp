// Transactions of a data-access object with a real record database writing in them: what
// is stored, which entity events reach the subscribers and when, and the ends of a
// transaction whose data-access object is gone or whose password changed.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "crypto/impl/sqlite3_exception.h"
#include "dao/base_database_impl.h"
#include "dao/dao_exceptions.h"
#include "dao/guid.h"
#include "dao/isecure_memo.h"
#include "dao/isecure_memos_database.h"
#include "dao/itransaction.h"
#include "dao/new_guid.h"
#include "dao/transaction_impl.h"
#include "dao_test_support.h"
#include "vault_test_support.h"

namespace {

using boost::shared_ptr;
using vlt::dao::Guid;
using vlt::dao::IDao;
using vlt::dao::ISecureMemo;
using vlt::dao::ITransaction;

class TransactionTest : public ::testing::Test {
protected:
    TransactionTest() {
        m_memos->SubscribeSecureMemoEvents(&m_memoEvents);
        m_dao->SubscribeDataChanged(&m_changes);
    }
    ~TransactionTest() override {
        if (m_dao) {
            m_memos->UnsubscribeSecureMemoEvents(&m_memoEvents);
            m_dao->UnsubscribeDataChanged(&m_changes);
        }
    }

    // A memo written through the data-access object: created, then its content flushed.
    Guid WriteMemo(const std::string& content) {
        const shared_ptr<ISecureMemo> memo = m_memos->CreateSecureMemo("memo", {}, {});
        memo->SetContent(content);
        memo->Flush();
        return memo->GetGuid();
    }
    // Whether the memo is in the vault file, seen through a second opening of it.
    bool Stored(const Guid& guid) const {
        return dao_test::OpenDao(Path(), "pw")->GetSecureMemosDatabase()->GetSecureMemo(guid) != nullptr;
    }
    std::string Path() const { return m_folder.File("vault.db"); }

    vault_test::TempFolder m_folder;
    shared_ptr<IDao> m_dao = dao_test::OpenDao(Path(), "pw");
    shared_ptr<vlt::dao::ISecureMemosDatabase> m_memos = m_dao->GetSecureMemosDatabase();
    dao_test::EntitySink<ISecureMemo> m_memoEvents;
    dao_test::DataChangedSink m_changes;
};

TEST_F(TransactionTest, CommitStoresAndThenDeliversTheHeldEvents) {
    const shared_ptr<ITransaction> transaction = m_dao->CreateTransaction();
    transaction->Begin();
    const Guid first = WriteMemo("one");
    const Guid second = WriteMemo("two");
    EXPECT_TRUE(m_memoEvents.m_heard.empty()) << "held while the transaction is open";
    EXPECT_TRUE(m_changes.m_heard.empty());
    transaction->Commit();

    EXPECT_EQ(m_memoEvents.m_heard, (std::vector<std::string>{"added", "changed", "added", "changed"}));
    EXPECT_EQ(m_changes.m_heard, (std::vector<std::string>{"begin", "changed"}));
    EXPECT_TRUE(Stored(first));
    EXPECT_TRUE(Stored(second));

    // The same object may be begun again; outside a transaction events go out at once.
    transaction->Begin();
    transaction->Commit();
    EXPECT_EQ(m_changes.m_heard, (std::vector<std::string>{"begin", "changed", "begin"}));
    WriteMemo("three");
    EXPECT_EQ(m_memoEvents.m_heard.size(), 6u);
}

TEST_F(TransactionTest, RollbackAndAbandonStoreNothingAndDropTheEvents) {
    const auto rollback = [](const shared_ptr<ITransaction>& transaction) { transaction->Rollback(); };
    const auto abandon = [](shared_ptr<ITransaction> transaction) { transaction.reset(); };
    for (const bool abandoned : {false, true}) {
        SCOPED_TRACE(abandoned ? "destroyed while open" : "rolled back");
        m_memoEvents.m_heard.clear();
        m_changes.m_heard.clear();
        shared_ptr<ITransaction> transaction = m_dao->CreateTransaction();
        transaction->Begin();
        const Guid guid = WriteMemo("gone");
        if (abandoned) {
            abandon(std::move(transaction));
        } else {
            rollback(transaction);
        }
        EXPECT_TRUE(m_memoEvents.m_heard.empty());
        EXPECT_EQ(m_changes.m_heard, (std::vector<std::string>{"begin"}));
        EXPECT_EQ(m_memos->GetSecureMemo(guid), nullptr);
        EXPECT_FALSE(Stored(guid));
    }
    // Nothing is left open: a new transaction begins and commits.
    const shared_ptr<ITransaction> next = m_dao->CreateTransaction();
    next->Begin();
    const Guid kept = WriteMemo("kept");
    next->Commit();
    EXPECT_TRUE(Stored(kept));
}

// Transactions do not nest: the second Begin on the same thread gets past the recursive
// mutex and is refused by the engine; the first one is not disturbed.
TEST_F(TransactionTest, SecondBeginOnTheSameThreadFails) {
    const shared_ptr<ITransaction> outer = m_dao->CreateTransaction();
    const shared_ptr<ITransaction> inner = m_dao->CreateTransaction();
    outer->Begin();
    const Guid guid = WriteMemo("outer");
    EXPECT_THROW(inner->Begin(), vlt::crypto::sqlite::SQLite3Exception);
    EXPECT_TRUE(m_memoEvents.m_heard.empty()) << "the failed begin drops no held event of the outer one";
    outer->Commit();
    EXPECT_EQ(m_memoEvents.m_heard, (std::vector<std::string>{"added", "changed"}));
    EXPECT_TRUE(Stored(guid));
    inner->Begin();
    inner->Rollback();
}

// Ending a transaction that is not open is refused without touching the center: another
// transaction's held events stay held and are delivered at its own commit.
TEST_F(TransactionTest, EndingATransactionThatIsNotOpenIsRefused) {
    const shared_ptr<ITransaction> open = m_dao->CreateTransaction();
    const shared_ptr<ITransaction> idle = m_dao->CreateTransaction();
    open->Begin();
    WriteMemo("held");
    EXPECT_THROW(idle->Commit(), std::logic_error);
    EXPECT_THROW(idle->Rollback(), std::logic_error);
    EXPECT_TRUE(m_memoEvents.m_heard.empty());
    open->Commit();
    EXPECT_EQ(m_memoEvents.m_heard, (std::vector<std::string>{"added", "changed"}));
    EXPECT_THROW(open->Commit(), std::logic_error) << "already ended";
}

TEST_F(TransactionTest, DataAccessObjectGone) {
    const shared_ptr<ITransaction> made = m_dao->CreateTransaction();
    const shared_ptr<ITransaction> open = m_dao->CreateTransaction();
    open->Begin();
    const Guid guid = WriteMemo("lost");
    const boost::weak_ptr<vlt::dao::Database> connection =
        boost::dynamic_pointer_cast<vlt::dao::BaseDatabaseImpl<IDao>>(m_dao)->GetConnection();
    const shared_ptr<ISecureMemo> memo = m_memos->GetSecureMemo(guid);
    m_memos->UnsubscribeSecureMemoEvents(&m_memoEvents);
    m_dao->UnsubscribeDataChanged(&m_changes);
    m_memos.reset();
    m_dao.reset();

    EXPECT_THROW(made->Begin(), vlt::dao::DaoAccessViolationException);
    EXPECT_THROW(made->Begin(), vlt::dao::DaoAccessViolationException) << "the failed begin left nothing locked";
    EXPECT_THROW(open->Commit(), vlt::dao::DaoAccessViolationException);
    EXPECT_THROW(memo->Flush(), vlt::dao::DaoAccessViolationException);
    EXPECT_TRUE(connection.expired());
    EXPECT_THROW(vlt::dao::TransactionImpl(connection, boost::make_shared<std::recursive_mutex>(),
                                           boost::make_shared<vlt::dao::NotificationCenter>()),
                 vlt::dao::DaoAccessViolationException);
    EXPECT_FALSE(Stored(guid)) << "the engine rolled back what was never committed";
}

TEST_F(TransactionTest, TransactionMadeBeforeAChangeOfPasswordIsAZombie) {
    const shared_ptr<ITransaction> before = m_dao->CreateTransaction();
    m_dao->ChangePassword(vault_test::Secret("new"));
    try {
        before->Begin();
        ADD_FAILURE() << "no exception";
    } catch (const vlt::dao::DaoZombieObjectException& e) {
        EXPECT_STREQ(e.what(), "The object is zombie");
    }
    EXPECT_THROW(before->Begin(), vlt::dao::DaoZombieObjectException) << "finished, and stays a zombie";

    const shared_ptr<ITransaction> after = m_dao->CreateTransaction();
    after->Begin();
    const Guid guid = WriteMemo("after");
    after->Commit();
    EXPECT_EQ(dao_test::OpenDao(Path(), "new")->GetSecureMemosDatabase()->GetSecureMemo(guid)->GetContent(), "after");
}

}  // namespace
