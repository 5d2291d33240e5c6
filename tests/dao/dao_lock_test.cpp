// The exclusive lock of a vault file through its data-access objects: who may write while
// it is held, the lock events the other data-access objects pass to their sinks, and the
// subscriptions.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dao/base_database_impl.h"
#include "dao/dao_exceptions.h"
#include "dao/guid.h"
#include "dao/isecure_memos_database.h"
#include "dao/notification_center.h"
#include "dao/sqlcrypto.h"
#include "dao_test_support.h"
#include "vault_test_support.h"

namespace {

using boost::shared_ptr;
using vlt::dao::DaoExclusiveLockException;
using vlt::dao::IDao;

class DaoLockTest : public ::testing::Test {
protected:
    std::string Path() const { return m_folder.File("vault.db"); }

    // Creates a memo through dao; the exception of a refused write propagates.
    static void Write(IDao& dao) { dao.GetSecureMemosDatabase()->CreateSecureMemo("memo", {}, {}); }
    static std::size_t CountMemos(IDao& dao) { return dao.GetSecureMemosDatabase()->GetAllSecureMemoGuids(false).size(); }

    vault_test::TempFolder m_folder;
    shared_ptr<IDao> m_a = dao_test::OpenDao(Path(), "pw");
    shared_ptr<IDao> m_b = m_a->CreateConnection();
};

TEST_F(DaoLockTest, HolderWritesAloneAndOthersOnlyRead) {
    EXPECT_FALSE(m_a->IsLocked());
    EXPECT_FALSE(m_b->IsLocked());

    ASSERT_TRUE(m_a->TryLock());
    EXPECT_FALSE(m_a->IsLocked()) << "the holder is not locked out";
    EXPECT_TRUE(m_b->IsLocked());
    EXPECT_FALSE(m_a->TryLock()) << "not re-entrant";
    EXPECT_FALSE(m_b->TryLock());
    EXPECT_FALSE(m_b->Unlock()) << "only the holder releases";

    EXPECT_THROW(Write(*m_b), DaoExclusiveLockException);
    EXPECT_NO_THROW(Write(*m_a));
    EXPECT_EQ(CountMemos(*m_b), 1u) << "reads go on";
    EXPECT_THROW(m_a->CreateConnection(), DaoExclusiveLockException) << "not even for the holder";
    EXPECT_THROW(m_b->CreateConnection(), DaoExclusiveLockException);

    ASSERT_TRUE(m_a->Unlock());
    EXPECT_FALSE(m_a->Unlock());
    EXPECT_FALSE(m_b->IsLocked());
    EXPECT_NO_THROW(Write(*m_b));
    EXPECT_NO_THROW(m_b->CreateConnection());
    EXPECT_TRUE(m_b->TryLock());
    EXPECT_TRUE(m_a->IsLocked());
    EXPECT_TRUE(m_b->Unlock());
}

TEST_F(DaoLockTest, OtherDaosTellTheirOwnSinks) {
    shared_ptr<IDao> c = m_a->CreateConnection();
    dao_test::LockSink throughA({{m_a.get(), "A"}, {m_b.get(), "B"}, {c.get(), "C"}});
    dao_test::LockSink throughB({{m_a.get(), "A"}, {m_b.get(), "B"}, {c.get(), "C"}});
    dao_test::LockSink throughC({{m_a.get(), "A"}, {m_b.get(), "B"}, {c.get(), "C"}});
    m_a->Subscribe(&throughA);
    m_b->Subscribe(&throughB);
    c->Subscribe(&throughC);

    ASSERT_TRUE(m_a->TryLock());
    EXPECT_FALSE(m_a->TryLock());
    EXPECT_FALSE(m_b->Unlock());
    ASSERT_TRUE(m_a->Unlock());
    EXPECT_FALSE(m_a->Unlock());

    EXPECT_TRUE(throughA.Heard().empty()) << "the holder's own sinks hear nothing";
    EXPECT_EQ(throughB.Heard(), (std::vector<std::string>{"locked B", "unlocked B"}));
    EXPECT_EQ(throughC.Heard(), (std::vector<std::string>{"locked C", "unlocked C"}));

    // The holder's destruction releases the lock, and the others hear it.
    c->Unsubscribe(&throughC);
    ASSERT_TRUE(c->TryLock());
    c.reset();
    EXPECT_EQ(throughB.Heard(), (std::vector<std::string>{"locked B", "unlocked B", "locked B", "unlocked B"}));
    EXPECT_FALSE(m_b->IsLocked());
    EXPECT_NO_THROW(Write(*m_b));
    m_a->Unsubscribe(&throughA);
    m_b->Unsubscribe(&throughB);
}

// A sink runs after the lock state is settled: it may ask and use the lock, and its
// exception reaches the caller of TryLock with the lock already taken.
TEST_F(DaoLockTest, SinksRunAfterTheLockChanged) {
    struct Probe : dao_test::LockSink {
        IDao* dao = nullptr;
        std::vector<bool> seen;
        bool fail = false;
        void OnDaoLocked(const shared_ptr<vlt::dao::IDaoLock>& locked) override {
            seen.push_back(dao->IsLocked());
            seen.push_back(dao->TryLock());
            if (fail) throw std::runtime_error("sink failed");
            dao_test::LockSink::OnDaoLocked(locked);
        }
    } probe;
    probe.dao = m_b.get();
    m_b->Subscribe(&probe);

    ASSERT_TRUE(m_a->TryLock());
    EXPECT_EQ(probe.seen, (std::vector<bool>{true, false}));
    ASSERT_TRUE(m_a->Unlock());

    probe.fail = true;
    EXPECT_THROW(m_a->TryLock(), std::runtime_error);
    EXPECT_TRUE(m_b->IsLocked());
    EXPECT_TRUE(m_a->Unlock());
    m_b->Unsubscribe(&probe);
}

TEST_F(DaoLockTest, Subscriptions) {
    dao_test::LockSink sink;
    EXPECT_THROW(
        try { m_a->Subscribe(nullptr); } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Null pointer argument");
            throw;
        },
        std::logic_error);
    m_a->Subscribe(&sink);
    EXPECT_THROW(
        try { m_a->Subscribe(&sink); } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Events already subscribed");
            throw;
        },
        std::logic_error);
    // Through another data-access object it is another subscription, removed on its own.
    m_b->Subscribe(&sink);
    m_b->Unsubscribe(&sink);
    m_b->Unsubscribe(&sink);
    const shared_ptr<IDao> c = m_a->CreateConnection();
    ASSERT_TRUE(c->TryLock());
    ASSERT_TRUE(c->Unlock());
    EXPECT_EQ(sink.Heard(), (std::vector<std::string>{"locked ?", "unlocked ?"})) << "heard once, through A";
    m_a->Unsubscribe(&sink);

    dao_test::DataChangedSink changed;
    EXPECT_THROW(m_a->SubscribeDataChanged(nullptr), std::logic_error);
    m_a->SubscribeDataChanged(&changed);
    EXPECT_THROW(m_b->SubscribeDataChanged(&changed), std::logic_error) << "one list for the whole center";
    m_b->UnsubscribeDataChanged(&changed);
    m_b->UnsubscribeDataChanged(&changed);
    EXPECT_NO_THROW(m_a->SubscribeDataChanged(&changed));
    m_a->UnsubscribeDataChanged(&changed);
}

// A data-access object whose center has no other: its lock changes reach nobody, and a
// second center's data-access objects hear nothing of this one's.
TEST_F(DaoLockTest, EventsStayWithinOneCenter) {
    const shared_ptr<IDao> other = dao_test::OpenDao(Path(), "pw");
    dao_test::LockSink sink;
    other->Subscribe(&sink);
    ASSERT_TRUE(m_a->TryLock());
    EXPECT_TRUE(sink.Heard().empty());
    EXPECT_FALSE(other->IsLocked()) << "a second opening is a family of its own";
    ASSERT_TRUE(m_a->Unlock());
    other->Unsubscribe(&sink);
}

// What the template leaves to the final classes, here over an in-memory connection, which
// has a lock of its own.
TEST_F(DaoLockTest, TemplateLeavesTheFileOperationsUnsupported) {
    class TemplateOnly final : public vlt::dao::BaseDatabaseImpl<IDao> {
    public:
        using BaseDatabaseImpl::BaseDatabaseImpl;
    };
    const auto file = boost::dynamic_pointer_cast<vlt::dao::BaseDatabaseImpl<IDao>>(m_a);
    ASSERT_TRUE(file);
    const sqlite3_wrapper::SQLCrypto memory(*file->GetConnection(), sqlite3_wrapper::SQLCrypto::kInMemory);
    const shared_ptr<IDao> dao = boost::make_shared<TemplateOnly>(
        memory, file->GetConnections(), boost::make_shared<vlt::dao::NotificationCenter>(),
        boost::make_shared<vlt::dao::Journal>(), true);

    auto expectNotSupported = [](auto operation) {
        try {
            operation();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Not supported");
        }
    };
    expectNotSupported([&] { dao->CreateConnection(); });
    expectNotSupported([&] { dao->CreateInMemoryDatabase(); });
    expectNotSupported([&] { dao->ChangePassword(vault_test::Secret("x")); });
    expectNotSupported([&] { dao->GetAccessToken(); });

    EXPECT_NE(dao->GetSecureMemosDatabase()->GetRootSecureMemoGroup(), nullptr) << "schema made in memory";
    ASSERT_TRUE(dao->TryLock());
    EXPECT_FALSE(m_a->IsLocked()) << "the in-memory lock is not the file's";
    EXPECT_NO_THROW(Write(*m_a));
    EXPECT_TRUE(dao->Unlock());
}

}  // namespace
