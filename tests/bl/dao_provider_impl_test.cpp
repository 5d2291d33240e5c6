#include "bl/dao_provider_impl.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "bl/dao_keeper.h"
#include "bl/dao_provider_exceptions.h"
#include "bl_test_support.h"
#include "dao/dao_accessor.h"
#include "dao/dao_exceptions.h"

namespace {

using bl_test::AddMemo;
using bl_test::DaoPtr;
using bl_test::Memos;
using vlt::bl::DaoProviderImpl;
using vlt::bl::IDaoProvider;

// The update results of the synchronization side: 0 done, 1 vault locked, 2 data-access
// lock refused, 3 data-access failure (the more specific exceptions caught first).
int Update(IDaoProvider& provider, const IDaoProvider::Action& action) {
    try {
        provider.ExecuteAction(action);
        return 0;
    } catch (const vlt::bl::DaoInaccessibleException&) {
        return 1;
    } catch (const vlt::bl::DaoLockException&) {
        return 2;
    } catch (const vlt::bl::DaoProviderException&) {
        return 3;
    }
}

class Listener : public vlt::bl::IDataChangeEvent {
public:
    void OnDataChange() override { ++changes; }
    int changes = 0;
};

class DaoProvider : public ::testing::Test {
protected:
    void SetUp() override { m_file = dao_test::OpenDao(m_folder.File("vault.db"), "pw"); }

    // A change committed by another party than the provider.
    void ChangeByOther() {
        vlt::dao::CreateDaoAccessor(m_file)->Access([](const DaoPtr& dao) { AddMemo(dao, "other"); });
    }

    vault_test::TempFolder m_folder;
    DaoPtr m_file;
    DaoProviderImpl m_provider;
};

// The action runs under the data-access lock, on the accessor's own data-access object and
// in one transaction; the four update results arise as the vault and the lock stand.
TEST_F(DaoProvider, ActionsRunUnderTheDataAccessLock) {
    const auto addMemo = [](const DaoPtr& dao) { AddMemo(dao, "action"); };
    EXPECT_EQ(Update(m_provider, addMemo), 1);
    try {
        m_provider.ExecuteAction(addMemo);
    } catch (const vlt::bl::DaoInaccessibleException& e) {
        EXPECT_STREQ(e.what(), "DaoInaccessible exception: Dao not accessible");
    }

    m_provider.SetDaoAccessor(vlt::dao::CreateDaoAccessor(m_file));
    bool ran = false;
    EXPECT_EQ(Update(m_provider,
                     [&](const DaoPtr& dao) {
                         ran = true;
                         EXPECT_NE(dao, m_file);
                         EXPECT_TRUE(m_file->IsLocked());
                         AddMemo(dao, "action");
                         EXPECT_EQ(Memos(m_file), 0u);
                     }),
              0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(Memos(m_file), 1u);
    EXPECT_FALSE(m_file->IsLocked());

    // A business-logic transaction holds the lock.
    vlt::bl::helpers::DaoKeeper keeper;
    keeper.SetDao(m_file);
    ASSERT_EQ(keeper.BeginTransaction(), 0);
    EXPECT_EQ(Update(m_provider, addMemo), 2);
    try {
        m_provider.ExecuteAction(addMemo);
    } catch (const vlt::bl::DaoLockException& e) {
        EXPECT_STREQ(e.what(), "DaoLockException exception: Failed to acquire dao lock");
    }
    keeper.Rollback();

    EXPECT_EQ(Update(m_provider, [](const DaoPtr& dao) {
                  AddMemo(dao, "rolled back");
                  throw vlt::dao::DaoCipherException();
              }),
              3);
    EXPECT_EQ(Memos(m_file), 1u);

    m_provider.ResetDaoAccessor();
    EXPECT_EQ(m_provider.GetDaoAccessor(), nullptr);
    EXPECT_EQ(Update(m_provider, addMemo), 1);
}

// Each data-access exception becomes a DaoProviderException naming it; any other exception
// passes unchanged.
TEST_F(DaoProvider, DataAccessExceptionsAreTranslated) {
    m_provider.SetDaoAccessor(vlt::dao::CreateDaoAccessor(m_file));
    struct Case {
        std::function<void()> raise;
        std::string text;
    };
    const std::vector<Case> cases = {
        {[] { throw vlt::dao::DaoPasswordException(); }, "DaoProviderException exception: dao::DaoPasswordException"},
        {[] { throw vlt::dao::DaoInvalidAccessTokenException(); },
         "DaoProviderException exception: dao::DaoInvalidAccessTokenException"},
        {[] { throw vlt::dao::DaoCipherException(); }, "DaoProviderException exception: dao::DaoCipherException"},
        {[] { throw vlt::dao::DaoObjectNotFoundException("gone"); },
         "DaoProviderException exception: dao::DaoObjectNotFoundException"},
        {[] { throw vlt::dao::DaoZombieObjectException(); },
         "DaoProviderException exception: dao::DaoZombieObjectException"},
        {[] { throw vlt::dao::DaoAccessViolationException(); },
         "DaoProviderException exception: dao::DaoAccessViolationException"},
        {[] { throw vlt::dao::DaoExclusiveLockException(); },
         "DaoProviderException exception: dao::DaoExclusiveLockException"},
        {[] { throw vlt::dao::DaoDatabaseException("disk"); },
         "DaoProviderException exception: dao::DaoDatabaseException"},
        {[] { throw vlt::dao::DaoLockFailedException(); }, "DaoLockException exception: Failed to acquire dao lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            m_provider.ExecuteAction([&](const DaoPtr&) { c.raise(); });
            ADD_FAILURE() << "no exception";
        } catch (const vlt::bl::DaoProviderException& e) {
            EXPECT_EQ(e.what(), c.text);
        }
    }
    try {
        m_provider.ExecuteAction([](const DaoPtr&) { throw std::runtime_error("own failure"); });
        ADD_FAILURE() << "no exception";
    } catch (const vlt::bl::DaoProviderException&) {
        ADD_FAILURE() << "translated";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "own failure");
    }
}

// The listener hears of changes by others, not of the provider's own actions; a second
// listener replaces the first; a destroyed listener and an accessor that was taken away
// hear nothing.
TEST_F(DaoProvider, ListenerHearsOfChangesByOthers) {
    auto first = boost::make_shared<Listener>();
    auto second = boost::make_shared<Listener>();
    m_provider.SetDataChangeListener(first);
    m_provider.SetDaoAccessor(vlt::dao::CreateDaoAccessor(m_file));

    m_provider.ExecuteAction([](const DaoPtr& dao) { AddMemo(dao, "own"); });
    EXPECT_EQ(first->changes, 0);
    ChangeByOther();
    EXPECT_EQ(first->changes, 1);

    m_provider.SetDataChangeListener(second);
    ChangeByOther();
    EXPECT_EQ(first->changes, 1);
    EXPECT_EQ(second->changes, 1);

    second.reset();
    ChangeByOther();
    m_provider.SetDataChangeListener(first);
    m_provider.ResetDataChangeListener();
    ChangeByOther();
    EXPECT_EQ(first->changes, 1);

    // An empty accessor leaves the provider unsubscribed from the old one, which may live on.
    m_provider.SetDataChangeListener(first);
    const auto old = m_provider.GetDaoAccessor();
    m_provider.SetDaoAccessor(boost::shared_ptr<vlt::dao::IDaoAccessor>());
    ChangeByOther();
    EXPECT_EQ(first->changes, 1);
    EXPECT_EQ(Update(m_provider, [](const DaoPtr&) {}), 1);
}

// An accessor that outlives the provider no longer reaches it.
TEST_F(DaoProvider, AccessorOutlivingTheProvider) {
    auto listener = boost::make_shared<Listener>();
    boost::shared_ptr<vlt::dao::IDaoAccessor> accessor = vlt::dao::CreateDaoAccessor(m_file);
    {
        DaoProviderImpl provider;
        provider.SetDataChangeListener(listener);
        provider.SetDaoAccessor(accessor);
    }
    ChangeByOther();
    EXPECT_EQ(listener->changes, 0);
}

}  // namespace
