#include "bl/dao_keeper.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "bl_test_support.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "dao/dao_accessor.h"

namespace {

using bl_test::AddMemo;
using bl_test::DaoPtr;
using bl_test::FakeDao;
using bl_test::Memos;
using vlt::bl::helpers::DaoKeeper;
namespace begin = vlt::bl::helpers::begin_transaction_result;
namespace commit = vlt::bl::helpers::commit_result;

// BeginTransaction: every outcome, with the lock taken, kept or given back as it says.
TEST(DaoKeeper, BeginTransactionOutcomes) {
    struct Case {
        const char* name;
        bool setDao;
        bool canLock;
        std::function<boost::shared_ptr<vlt::dao::IInMemoryDao>()> makeCopy;
        int result;
        bool lockedAfter;
    };
    const auto throwing = []() -> boost::shared_ptr<vlt::dao::IInMemoryDao> { throw std::runtime_error("no memory"); };
    const auto empty = [] { return boost::shared_ptr<vlt::dao::IInMemoryDao>(); };
    const auto good = [] { return boost::shared_ptr<vlt::dao::IInMemoryDao>(boost::make_shared<FakeDao>()); };
    const std::vector<Case> cases = {
        {"started", true, true, good, begin::Started, true},
        {"no data-access object", false, true, good, begin::NoDao, false},
        {"lock refused", true, false, good, begin::LockRefused, false},
        {"copy throws", true, true, throwing, begin::WorkingCopyFailed, false},
        {"copy empty", true, true, empty, begin::WorkingCopyFailed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dao = boost::make_shared<FakeDao>();
        dao->canLock = c.canLock;
        dao->makeCopy = c.makeCopy;
        DaoKeeper keeper;
        if (c.setDao) keeper.SetDao(dao);
        EXPECT_EQ(keeper.BeginTransaction(), c.result);
        EXPECT_EQ(dao->locked, c.lockedAfter);
        EXPECT_EQ(keeper.HasTransaction(), c.result == begin::Started);
        if (c.result == begin::Started) {
            EXPECT_NE(keeper.GetDao(), dao);
            EXPECT_EQ(keeper.GetDao(), keeper.GetWorkingCopy());
            // A second begin changes nothing.
            EXPECT_EQ(keeper.BeginTransaction(), begin::AlreadyStarted);
            EXPECT_EQ(dao->tryLocks, 1);
        }
    }
}

// Commit: written and unlocked, nothing to do, no data-access object, and a failing copy
// that leaves the transaction open for a rollback.
TEST(DaoKeeper, CommitOutcomes) {
    auto dao = boost::make_shared<FakeDao>();
    auto copy = boost::make_shared<FakeDao>();
    std::vector<vlt::dao::IDao*> targets;
    copy->copyTo = [&](const DaoPtr& target) { targets.push_back(target.get()); };
    dao->makeCopy = [&] { return copy; };

    DaoKeeper keeper;
    EXPECT_EQ(keeper.Commit(), commit::NoDao);
    keeper.SetDao(dao);
    EXPECT_EQ(keeper.Commit(), commit::Done);
    EXPECT_TRUE(targets.empty());
    EXPECT_EQ(dao->unlocks, 0);

    ASSERT_EQ(keeper.BeginTransaction(), begin::Started);
    EXPECT_EQ(keeper.Commit(), commit::Done);
    EXPECT_EQ(targets, std::vector<vlt::dao::IDao*>{dao.get()});
    EXPECT_FALSE(keeper.HasTransaction());
    EXPECT_FALSE(dao->locked);
    EXPECT_EQ(keeper.GetDao(), dao);

    copy->copyTo = [](const DaoPtr&) { throw std::runtime_error("copy failed"); };
    ASSERT_EQ(keeper.BeginTransaction(), begin::Started);
    EXPECT_THROW(keeper.Commit(), std::runtime_error);
    EXPECT_TRUE(keeper.HasTransaction());
    EXPECT_TRUE(dao->locked);
    keeper.Rollback();
    EXPECT_FALSE(keeper.HasTransaction());
    EXPECT_FALSE(dao->locked);
    // Rollback without a transaction is harmless.
    keeper.Rollback();
    EXPECT_EQ(keeper.GetDao(), dao);
}

// Once the data-access object is gone (the vault was locked), Commit answers NoDao whether
// or not a working copy exists; the transaction stays until Rollback, and a new begin after
// the rollback finds no data-access object.
TEST(DaoKeeper, DataAccessObjectGone) {
    auto dao = boost::make_shared<FakeDao>();
    DaoKeeper keeper;
    keeper.SetDao(dao);
    ASSERT_EQ(keeper.BeginTransaction(), begin::Started);
    dao.reset();
    EXPECT_EQ(keeper.Commit(), commit::NoDao);
    EXPECT_TRUE(keeper.HasTransaction());
    EXPECT_EQ(keeper.BeginTransaction(), begin::AlreadyStarted);
    keeper.Rollback();
    EXPECT_FALSE(keeper.HasTransaction());
    EXPECT_EQ(keeper.GetDao(), nullptr);
    EXPECT_EQ(keeper.Commit(), commit::NoDao);
    EXPECT_EQ(keeper.BeginTransaction(), begin::NoDao);
}

// SetDao requires the previous object to be gone and keeps the old state otherwise; a new
// object ends a transaction without touching the lock.
TEST(DaoKeeper, SetDaoRequiresThePreviousObjectGone) {
    auto first = boost::make_shared<FakeDao>();
    auto second = boost::make_shared<FakeDao>();
    DaoKeeper keeper;
    keeper.SetDao(first);
    ASSERT_EQ(keeper.BeginTransaction(), begin::Started);
    try {
        keeper.SetDao(second);
        ADD_FAILURE() << "accepted";
    } catch (const code_contracts::RequireViolationException& e) {
        EXPECT_NE(std::string(e.what()).find("'m_dao.expired()'"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(keeper.HasTransaction());
    EXPECT_EQ(keeper.GetFileDao(), first);

    first.reset();
    keeper.SetDao(second);
    EXPECT_FALSE(keeper.HasTransaction());
    EXPECT_EQ(keeper.GetDao(), second);
    EXPECT_EQ(second->unlocks, 0);
}

// Over a vault file: while a transaction is open the keeper hands out the working copy,
// which sees the file's records and keeps its own changes; the file is locked for every
// other connection until Commit writes the changes or Rollback drops them.
TEST(DaoKeeper, WorkingCopyStandsInFrontOfTheVaultDuringATransaction) {
    vault_test::TempFolder folder;
    const DaoPtr file = dao_test::OpenDao(folder.File("vault.db"), "pw");
    AddMemo(file, "stored");
    const auto accessor = vlt::dao::CreateDaoAccessor(file);
    const auto otherCanWrite = [&] { return accessor->TryAccess([](const DaoPtr& dao) { AddMemo(dao, "other"); }); };

    DaoKeeper keeper;
    keeper.SetDao(file);
    ASSERT_EQ(keeper.BeginTransaction(), begin::Started);
    const DaoPtr copy = keeper.GetDao();
    ASSERT_NE(copy, file);
    EXPECT_EQ(Memos(copy), 1u);
    AddMemo(copy, "in transaction");
    EXPECT_EQ(Memos(copy), 2u);
    EXPECT_EQ(Memos(file), 1u);
    EXPECT_FALSE(otherCanWrite());

    ASSERT_EQ(keeper.Commit(), commit::Done);
    EXPECT_EQ(keeper.GetDao(), file);
    EXPECT_EQ(Memos(file), 2u);
    EXPECT_TRUE(otherCanWrite());
    EXPECT_EQ(Memos(file), 3u);

    ASSERT_EQ(keeper.BeginTransaction(), begin::Started);
    AddMemo(keeper.GetDao(), "dropped");
    keeper.Rollback();
    EXPECT_EQ(keeper.GetDao(), file);
    EXPECT_EQ(Memos(file), 3u);
    EXPECT_TRUE(otherCanWrite());
}

// The lock held by another connection refuses the transaction.
TEST(DaoKeeper, LockHeldByAnotherConnection) {
    vault_test::TempFolder folder;
    const DaoPtr file = dao_test::OpenDao(folder.File("vault.db"), "pw");
    const auto accessor = vlt::dao::CreateDaoAccessor(file);
    DaoKeeper keeper;
    keeper.SetDao(file);
    int inside = -1;
    accessor->Access([&](const DaoPtr&) { inside = keeper.BeginTransaction(); });
    EXPECT_EQ(inside, begin::LockRefused);
    EXPECT_FALSE(keeper.HasTransaction());
    EXPECT_EQ(keeper.BeginTransaction(), begin::Started);
    keeper.Rollback();
}

}  // namespace
