#include "bl/database_context_impl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bl/create_context.h"
#include "bl/context_base.h"
#include "bl/dao_provider_exceptions.h"
#include "code_contracts/exceptions/invariant_violation_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "dao/iaccount.h"
#include "dao/iaccounts_database.h"
#include "dao/iapp_account.h"
#include "dao/iidentities_database.h"
#include "dao/iidentity.h"
#include "dao/iweb_account.h"
#include "database_context_test_support.h"
#include "oxa/rtl/module_counter.h"

namespace {

using bl_test::AddMemo;
using bl_test::DaoPtr;
using bl_test::Memos;
using bl_test::Password;
using bl_test::Utf16;
namespace unlocking = vlt::bl::database_unlocking_result;

class DatabaseContext : public ::testing::Test {
protected:
    void SetUp() override {
        m_locator.ServeTimer(&m_timer);
        m_faces = bl_test::MakeContext(&m_locator);
        m_vaultPath = m_folder.File("vault.db");
    }

    vlt::bl::IDatabaseContextImpl& Impl() { return *m_faces.impl; }
    vlt::bl::IDatabaseContext& Context() { return *m_faces.context; }

    void SetPath() { Impl().SetDatabasePath(Utf16(m_vaultPath)); }
    // The provider's data-access object during one action.
    void Act(const std::function<void(const DaoPtr&)>& action) { Impl().GetDaoProvider()->ExecuteAction(action); }
    bool Exists(const std::string& path) const { return vault_test::Exists(path); }

    vault_test::TempFolder m_folder;
    std::string m_vaultPath;
    // The locator outlives the timer, whose queued notifications still refer to it.
    bl_test::ContextLocator m_locator;
    bl_test::QueueTimer m_timer;
    bl_test::ContextFaces m_faces;
};

// Before a path is set: Unlock answers UnknownError (reported at level 300), the existence
// check is a require violation, CanUnlock answers false and the context stays locked.
TEST_F(DatabaseContext, WithoutAPath) {
    EXPECT_EQ(Impl().Unlock(Password("pw")), unlocking::UnknownError);
    EXPECT_EQ(m_locator.tracer.Count("bl\tDatabaseContextImpl::Unlock failed - unknown error.() std::exception "
                                     "Contract Violation! Violated argument 'm_localDatabasePath.empty()'"),
              1);
    EXPECT_THROW(Impl().IsDatabaseFileExists(), code_contracts::RequireViolationException);
    EXPECT_FALSE(Impl().CanUnlock(Password("pw")));
    EXPECT_THROW(Impl().TryRecreateDatabase(Password("pw")), code_contracts::RequireViolationException);
    EXPECT_EQ(Impl().GetContextState(), 0u);
    EXPECT_TRUE(m_locator.state.Events().empty());
}

// The path must name a regular file or nothing yet.
TEST_F(DatabaseContext, SetDatabasePathAcceptsFilesAndPathsNotThereYet) {
    const std::string folder = m_folder.File("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string file = m_folder.File("file");
    vault_test::WriteAll(file, "x");
    const std::string link = m_folder.File("link");
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    struct Case {
        std::string path;
        bool accepted;
        bool require;
        const char* expression;
    };
    const std::vector<Case> cases = {
        {"", false, true, "'path.empty()'"},
        {folder, false, false, "'isPathExists == oxa::sFalse || isPathToFile == oxa::sOk'"},
        {link, false, false, "'isPathExists == oxa::sFalse || isPathToFile == oxa::sOk'"},
        {file, true, false, ""},
        {m_folder.File("missing/vault.db"), true, false, ""},
        {m_vaultPath, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            Impl().SetDatabasePath(Utf16(c.path));
            EXPECT_TRUE(c.accepted);
        } catch (const code_contracts::RequireViolationException& e) {
            EXPECT_TRUE(!c.accepted && c.require);
            EXPECT_NE(std::string(e.what()).find(c.expression), std::string::npos) << e.what();
        } catch (const code_contracts::InvariantViolationException& e) {
            EXPECT_TRUE(!c.accepted && !c.require);
            EXPECT_NE(std::string(e.what()).find(c.expression), std::string::npos) << e.what();
        }
    }
    // A refused path leaves the stored one: the last accepted.
    Impl().SetDatabasePath(Utf16(m_vaultPath));
    EXPECT_THROW(Impl().SetDatabasePath(Utf16(folder)), code_contracts::InvariantViolationException);
    EXPECT_FALSE(Impl().IsDatabaseFileExists());
    ::unlink(link.c_str());
    ::unlink(file.c_str());
    ::rmdir(folder.c_str());
}

// Unlock opens (and first creates) the vault and fires OnUnlocked once; a second Unlock does
// nothing; TryLock closes it and fires OnLocked even when the vault is already locked; a
// wrong password leaves the context locked and silent.
TEST_F(DatabaseContext, UnlockAndLock) {
    SetPath();
    EXPECT_FALSE(Impl().IsDatabaseFileExists());
    EXPECT_FALSE(Impl().CanUnlock(Password("pw")));
    EXPECT_EQ(Impl().Unlock(Password("pw")), unlocking::Unlocked);
    EXPECT_TRUE(Exists(m_vaultPath));
    EXPECT_TRUE(Exists(m_vaultPath + "-crypto"));
    EXPECT_EQ(Impl().GetContextState(), 1u);
    EXPECT_EQ(m_locator.tracer.Count("] DatabaseContextImpl::GetContextState. IsUnlocked = 1"), 1);
    EXPECT_EQ(Impl().Unlock(Password("pw")), unlocking::AlreadyUnlocked);
    EXPECT_EQ(m_locator.state.Events(), std::vector<std::string>{"unlocked"});

    EXPECT_TRUE(Impl().TryLock());
    EXPECT_EQ(Impl().GetContextState(), 0u);
    EXPECT_TRUE(Impl().TryLock());
    EXPECT_EQ(m_locator.state.Events(), (std::vector<std::string>{"unlocked", "locked", "locked"}));

    m_locator.state.Clear();
    EXPECT_EQ(Impl().Unlock(Password("wrong")), unlocking::WrongPassword);
    EXPECT_EQ(Impl().GetContextState(), 0u);
    EXPECT_TRUE(m_locator.state.Events().empty());
    EXPECT_EQ(m_locator.tracer.Count("] DatabaseContextImpl::Unlock failed - password wrong"), 1);

    EXPECT_TRUE(Impl().CanUnlock(Password("pw")));
    EXPECT_FALSE(Impl().CanUnlock(Password("wrong")));
    EXPECT_EQ(Impl().GetContextState(), 0u);
    EXPECT_EQ(Impl().Unlock(Password("pw")), unlocking::Unlocked);
    EXPECT_EQ(m_locator.state.Events(), std::vector<std::string>{"unlocked"});
}

// A vault file that does not open as a vault under a side file that accepts the password.
TEST_F(DatabaseContext, DamagedVaultFileIsReportedAsCorrupted) {
    SetPath();
    ASSERT_EQ(Impl().Unlock(Password("pw")), unlocking::Unlocked);
    Impl().TryLock();
    vault_test::WriteAll(m_vaultPath, std::string(4096, 'x'));
    m_locator.state.Clear();
    EXPECT_EQ(Impl().Unlock(Password("pw")), unlocking::DatabaseCorrupted);
    EXPECT_EQ(Impl().GetContextState(), 0u);
    EXPECT_TRUE(m_locator.state.Events().empty());
}

// Without a state dispatcher the unlock opens the vault but answers UnknownError; the
// context counts as unlocked until TryLock, whose own lookup then fails.
TEST_F(DatabaseContext, MissingStateDispatcher) {
    SetPath();
    m_locator.services.erase(m_locator.services.begin());  // the state sink
    EXPECT_EQ(Impl().Unlock(Password("pw")), unlocking::UnknownError);
    EXPECT_EQ(Impl().GetContextState(), 1u);
    EXPECT_EQ(Impl().Unlock(Password("pw")), unlocking::AlreadyUnlocked);
    EXPECT_THROW(Impl().TryLock(), oxa::CheckResultFailedException);
    EXPECT_EQ(Impl().GetContextState(), 0u);
}

// TryChangePassword re-keys the open vault; while locked it fails after a trace.
TEST_F(DatabaseContext, ChangePassword) {
    SetPath();
    EXPECT_FALSE(Impl().TryChangePassword(Password("new")));
    EXPECT_EQ(m_locator.tracer.Count("bl\tDatabaseContextImpl::TryChangePassword failed() std::exception local "
                                     "database is locked"),
              1);
    ASSERT_EQ(Impl().Unlock(Password("old")), unlocking::Unlocked);
    Act([](const DaoPtr& dao) { AddMemo(dao, "kept"); });
    EXPECT_TRUE(Impl().TryChangePassword(Password("new")));
    EXPECT_EQ(m_locator.tracer.Count("] DatabaseContextImpl::TryChangePassword ends successfully"), 1);
    Impl().TryLock();
    EXPECT_EQ(Impl().Unlock(Password("old")), unlocking::WrongPassword);
    ASSERT_EQ(Impl().Unlock(Password("new")), unlocking::Unlocked);
    std::size_t memos = 0;
    Act([&](const DaoPtr& dao) { memos = Memos(dao); });
    EXPECT_EQ(memos, 1u);
}

// TryRecreateDatabase refuses an unlocked vault; locked, it removes both files and opens a
// new, empty vault under the given password.
TEST_F(DatabaseContext, RecreateDatabase) {
    SetPath();
    ASSERT_EQ(Impl().Unlock(Password("old")), unlocking::Unlocked);
    Act([](const DaoPtr& dao) { AddMemo(dao, "lost"); });
    EXPECT_FALSE(Impl().TryRecreateDatabase(Password("new")));
    EXPECT_EQ(Impl().GetContextState(), 1u);
    Impl().TryLock();
    EXPECT_TRUE(Impl().CanUnlock(Password("old")));

    EXPECT_TRUE(Impl().TryRecreateDatabase(Password("new")));
    EXPECT_EQ(Impl().GetContextState(), 1u);
    std::size_t memos = 1;
    Act([&](const DaoPtr& dao) { memos = Memos(dao); });
    EXPECT_EQ(memos, 0u);
    Impl().TryLock();
    EXPECT_FALSE(Impl().CanUnlock(Password("old")));

    // Neither file present: a new vault.
    ::unlink(m_vaultPath.c_str());
    ::unlink((m_vaultPath + "-crypto").c_str());
    EXPECT_TRUE(Impl().TryRecreateDatabase(Password("third")));
    EXPECT_TRUE(Exists(m_vaultPath));
}

// CreateDaoAccessor makes a new vault only where none exists.
TEST_F(DatabaseContext, CreateDaoAccessor) {
    SetPath();
    EXPECT_EQ(m_faces.accessors->GetDaoAccessor(), nullptr);
    const auto accessor = m_faces.accessors->CreateDaoAccessor(Password("pw"));
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(Impl().GetContextState(), 1u);
    EXPECT_EQ(m_faces.accessors->GetDaoAccessor(), accessor);
    EXPECT_EQ(m_faces.accessors->CreateDaoAccessor(Password("pw")), nullptr);

    Impl().TryLock();
    EXPECT_EQ(m_faces.accessors->GetDaoAccessor(), nullptr);
    EXPECT_EQ(m_faces.accessors->CreateDaoAccessor(Password("pw")), nullptr);
    EXPECT_EQ(Impl().GetContextState(), 0u);
}

// The transaction's result codes as the keeper stands.
TEST_F(DatabaseContext, TransactionResultCodes) {
    SetPath();
    EXPECT_EQ(Context().BeginTransaction(), vlt::bl::eDatabaseLocked);
    EXPECT_EQ(Context().Commit(), vlt::bl::eDatabaseLocked);
    EXPECT_EQ(Context().Rollback(), 0);
    EXPECT_EQ(Context().HasChanges(), 1);

    ASSERT_EQ(Impl().Unlock(Password("pw")), unlocking::Unlocked);
    EXPECT_EQ(Context().Commit(), 0);
    EXPECT_EQ(Context().BeginTransaction(), 0);
    EXPECT_EQ(Context().HasChanges(), 0);
    EXPECT_EQ(Context().BeginTransaction(), vlt::bl::eTransactionAlreadyOpen);
    // The provider is refused while the transaction holds the data-access lock.
    EXPECT_THROW(Act([](const DaoPtr&) {}), vlt::bl::DaoLockException);
    EXPECT_EQ(Context().Commit(), 0);
    EXPECT_EQ(Context().HasChanges(), 1);

    // A provider action holds the lock.
    oxa::result_t inside = 0;
    Act([&](const DaoPtr&) { inside = Context().BeginTransaction(); });
    EXPECT_EQ(inside, vlt::bl::eDataAccessLocked);
    EXPECT_EQ(Context().HasChanges(), 1);

    // Locked with a transaction open: Commit finds no vault; Rollback ends the transaction.
    ASSERT_EQ(Context().BeginTransaction(), 0);
    Impl().TryLock();
    EXPECT_EQ(Context().Commit(), vlt::bl::eDatabaseLocked);
    EXPECT_EQ(Context().HasChanges(), 0);
    EXPECT_EQ(Context().BeginTransaction(), vlt::bl::eTransactionAlreadyOpen);
    EXPECT_EQ(Context().Rollback(), 0);
    EXPECT_EQ(Context().BeginTransaction(), vlt::bl::eDatabaseLocked);
}

// Every publication of changes to the vault file schedules one data-changed notification
// (delay 0) with the timer; running it fires OnDataChanged.
TEST_F(DatabaseContext, DataChangesAreNotifiedThroughTheTimer) {
    SetPath();
    ASSERT_EQ(Impl().Unlock(Password("pw")), unlocking::Unlocked);
    Act([](const DaoPtr&) {});
    EXPECT_EQ(m_timer.Queued(), 0u);
    Act([](const DaoPtr& dao) { AddMemo(dao, "first"); });
    Act([](const DaoPtr& dao) {
        AddMemo(dao, "second");
        AddMemo(dao, "third");
    });
    EXPECT_EQ(m_timer.Queued(), 2u);
    EXPECT_EQ(m_timer.delays, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_TRUE(m_locator.changed.Events().empty());
    m_timer.RunAll();
    EXPECT_EQ(m_locator.changed.Events(), (std::vector<std::string>{"changed", "changed"}));
    EXPECT_EQ(m_locator.tracer.Count("] onDataChangeEnd"), 2);
    EXPECT_EQ(m_locator.tracer.Count("] NotifyDataChanged"), 2);
}

// Without a timer the notification is lost (traced at level 300); without a data-changed
// dispatcher the notification's run fails, traced with "Run", and the next change is
// handled normally.
TEST_F(DatabaseContext, DataChangeNotificationFailures) {
    SetPath();
    ASSERT_EQ(Impl().Unlock(Password("pw")), unlocking::Unlocked);
    auto& services = m_locator.services;
    const auto timer = services.back();
    services.pop_back();
    Act([](const DaoPtr& dao) { AddMemo(dao, "no timer"); });
    EXPECT_EQ(m_locator.tracer.Count("onDataChangeEnd"), 2);  // the entry line and the failure
    EXPECT_EQ(m_locator.tracer.Count("onDataChangeEndGetInterfaceException"), 1);

    services.push_back(timer);
    const auto changed = services[2];
    services.erase(services.begin() + 2);
    Act([](const DaoPtr& dao) { AddMemo(dao, "no dispatcher"); });
    m_timer.RunAll();
    EXPECT_EQ(m_locator.tracer.Count("RunGetInterfaceException"), 1);

    services.push_back(changed);
    Act([](const DaoPtr& dao) { AddMemo(dao, "delivered"); });
    m_timer.RunAll();
    EXPECT_EQ(m_locator.changed.Events(), std::vector<std::string>{"changed"});
}

// Exclusive use taken and given back by the provider's accessor reaches the database-lock
// dispatcher before the lock operation returns; the business-logic transaction locks through
// the context's own data-access object and is not reported. After the vault is locked no
// data-access event reaches the dispatchers, even from an accessor that outlives the unlock.
TEST_F(DatabaseContext, LockEventsAndTheLockedVault) {
    SetPath();
    ASSERT_EQ(Impl().Unlock(Password("pw")), unlocking::Unlocked);
    std::vector<std::string> inside;
    Act([&](const DaoPtr&) { inside = m_locator.lock.Events(); });
    EXPECT_EQ(inside, std::vector<std::string>{"locked"});
    EXPECT_EQ(m_locator.lock.Events(), (std::vector<std::string>{"locked", "unlocked"}));

    ASSERT_EQ(Context().BeginTransaction(), 0);
    EXPECT_EQ(Context().Rollback(), 0);
    EXPECT_EQ(m_locator.lock.Events().size(), 2u);

    const auto accessor = m_faces.accessors->GetDaoAccessor();
    Impl().TryLock();
    accessor->Access([](const DaoPtr& dao) { AddMemo(dao, "after lock"); });
    EXPECT_EQ(m_locator.lock.Events().size(), 2u);
    EXPECT_EQ(m_timer.Queued(), 0u);
}

// The counts of active accounts and identities: not while locked, of the file, and of the
// working copy while a transaction is open.
TEST_F(DatabaseContext, ActiveEntitiesNumber) {
    SetPath();
    vlt::bl::ActiveEntitiesNumber number{};
    EXPECT_EQ(Context().GetActiveEntitiesNumber(&number), oxa::eInvalidState);
    ASSERT_EQ(Impl().Unlock(Password("pw")), unlocking::Unlocked);

    struct Account {
        bool web;
        bool active;
        bool deleted;
    };
    const std::vector<Account> accounts = {
        {true, true, false}, {true, false, false}, {true, true, true}, {false, true, false}, {false, true, false},
        {false, false, true},
    };
    Act([&](const DaoPtr& dao) {
        const auto database = dao->GetAccountsDatabase();
        for (const Account& a : accounts) {
            boost::shared_ptr<vlt::dao::IAccount> account;
            if (a.web) {
                account = database->CreateWebAccount("web", vlt::dao::RootWebAccountGroupGuid(), vlt::dao::Guid{});
            } else {
                account = database->CreateAppAccount("app", vlt::dao::RootAppAccountGroupGuid(), vlt::dao::Guid{});
            }
            account->SetActive(a.active);
            account->SetDeleted(a.deleted);
            account->Flush();
        }
        const auto identities = dao->GetIdentitiesDatabase();
        for (const bool active : {true, false, true}) {
            const auto identity = identities->CreateIdentity("me", vlt::dao::Guid{});
            identity->SetActive(active);
            identity->Flush();
        }
    });
    ASSERT_EQ(Context().GetActiveEntitiesNumber(&number), 0);
    EXPECT_EQ(number.activeAccountsNumber, 3u);
    EXPECT_EQ(number.activeIdentitiesNumber, 2u);

}

// The context answers 0, IDatabaseContext, IDatabaseContextImpl and IDaoAccessorProvider,
// all on one count, but not IContextTransaction on its own.
TEST_F(DatabaseContext, Interfaces) {
    void* out = &m_locator;
    EXPECT_EQ(Impl().QueryInterface(oxa::iid_of<vlt::bl::IContextTransaction>, &out), oxa::eNoInterface);
    EXPECT_EQ(out, nullptr);
    oxa::objptr_t<oxa::IObject> primary;
    ASSERT_EQ(Impl().QueryInterface(0, primary.receive()), 0);
    EXPECT_EQ(static_cast<void*>(primary.get()), static_cast<void*>(m_faces.context.get()));
    oxa::objptr_t<vlt::bl::IDatabaseContextImpl> impl;
    ASSERT_EQ(m_faces.accessors->QueryInterface(oxa::iid_of<vlt::bl::IDatabaseContextImpl>, impl.receive()), 0);
    EXPECT_EQ(impl.get(), m_faces.impl.get());
}

// The answer of one context getter of the database context and whether it handed out a
// context.
template <class I>
std::pair<oxa::result_t, bool> AskForContext(vlt::bl::IDatabaseContext& context,
                                             oxa::result_t (vlt::bl::IDatabaseContext::*getter)(I**)) {
    oxa::objptr_t<I> handedOut;
    const oxa::result_t result = (context.*getter)(handedOut.receive_typed());
    return {result, static_cast<bool>(handedOut)};
}

// With the library's makers every getter hands out the context of its kind when the kind's
// row is filled, and answers 0x80000043 while it is not.
TEST_F(DatabaseContext, EntityContextsOfTheLibrarysMakers) {
    namespace kind = vlt::bl::entity_context_kind;
    // The getter's answer and whether it handed out a context.
    using Getter = std::function<std::pair<oxa::result_t, bool>()>;
    const auto get = [this](auto getter) -> Getter {
        return [this, getter] { return AskForContext(Context(), getter); };
    };
    const std::vector<std::pair<kind::Type, Getter>> getters = {
        {kind::SecureMemo, get(&vlt::bl::IDatabaseContext::GetSecureMemoContext)},
        {kind::SecureMemoGroup, get(&vlt::bl::IDatabaseContext::GetSecureMemoGroupContext)},
        {kind::Identity, get(&vlt::bl::IDatabaseContext::GetIdentityContext)},
        {kind::WebAccount, get(&vlt::bl::IDatabaseContext::GetWebAccountContext)},
        {kind::WebAccountIcon, get(&vlt::bl::IDatabaseContext::GetWebAccountIconContext)},
        {kind::WebAccountGroup, get(&vlt::bl::IDatabaseContext::GetWebAccountGroupContext)},
        {kind::AppAccount, get(&vlt::bl::IDatabaseContext::GetAppAccountContext)},
        {kind::AppAccountGroup, get(&vlt::bl::IDatabaseContext::GetAppAccountGroupContext)},
        {kind::Search, get(&vlt::bl::IDatabaseContext::GetSearchContext)},
    };
    for (const auto& [k, getter] : getters) {
        SCOPED_TRACE(k);
        const bool built = vlt::bl::GetEntityContextMakers()[k] != nullptr;
        const auto [result, handedOut] = getter();
        EXPECT_EQ(result, built ? oxa::sOk : oxa::eNotImplemented);
        EXPECT_EQ(handedOut, built);
    }
}

// ---- the entity contexts ----

class IFakeContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x0f0f0002u);

protected:
    ~IFakeContext() = default;
};

// An entity context double of one kind: a ContextBase that also answers the kind's
// interface id (with its own face; the kind's operations are never called).
template <oxa::iid_t KindIid>
class FakeContext : public vlt::bl::ContextBase<IFakeContext, FakeContext<KindIid>> {
public:
    explicit FakeContext(oxa::IServiceLocator* locator) : vlt::bl::ContextBase<IFakeContext, FakeContext>(locator) {}

    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override {
        if (iid != KindIid) return vlt::bl::ContextBase<IFakeContext, FakeContext>::QueryInterface(iid, out);
        *out = static_cast<IFakeContext*>(this);
        this->AddRef();
        return 0;
    }

    boost::shared_ptr<vlt::bl::helpers::DaoKeeper> keeper;
};

template <typename I>
oxa::objptr_t<oxa::IObject> MakeFake(oxa::IServiceLocator* locator, vlt::bl::IDatabaseDistributor* distributor,
                                     const boost::shared_ptr<vlt::bl::helpers::DaoKeeper>& keeper) {
    const auto context = vlt::bl::CreateContext<IFakeContext, FakeContext<oxa::iid_of<I>>>(locator, distributor);
    context->keeper = keeper;
    return oxa::objptr_t<oxa::IObject>(static_cast<IFakeContext*>(context.get()));
}

// The fake behind a context pointer that a getter gave.
template <typename I>
FakeContext<oxa::iid_of<I>>* FakeOf(I* context) {
    return static_cast<FakeContext<oxa::iid_of<I>>*>(reinterpret_cast<IFakeContext*>(context));
}

const vlt::bl::EntityContextMakers kFakeMakers = {
    &MakeFake<vlt::bl::IWebAccountContext>,     &MakeFake<vlt::bl::IWebAccountIconContext>,
    &MakeFake<vlt::bl::IWebAccountGroupContext>, &MakeFake<vlt::bl::IAppAccountContext>,
    &MakeFake<vlt::bl::IAppAccountGroupContext>, &MakeFake<vlt::bl::ISecureMemoContext>,
    &MakeFake<vlt::bl::ISecureMemoGroupContext>, &MakeFake<vlt::bl::IIdentityContext>,
    &MakeFake<vlt::bl::ISearchContext>,
};

// The nine contexts are made once, wired to one distributor over the context's keeper, and
// handed out (a new reference each time) locked or unlocked; through them the entity
// contexts see the vault, or the working copy of an open transaction, which the counts of
// active entries read as well. The distributor lives as long as the last context.
TEST(DatabaseContextEntityContexts, ContextsReachTheVaultThroughOneDistributor) {
    const std::int32_t before = oxa::detail::ModuleObjectCount();
    vault_test::TempFolder folder;
    bl_test::ContextLocator locator;
    bl_test::QueueTimer timer;
    locator.ServeTimer(&timer);
    bl_test::ContextFaces faces = bl_test::MakeContext(&locator, kFakeMakers);
    vlt::bl::IDatabaseContext& context = *faces.context;

    oxa::objptr_t<vlt::bl::ISecureMemoContext> memos;
    ASSERT_EQ(context.GetSecureMemoContext(memos.receive_typed()), 0);
    oxa::objptr_t<vlt::bl::IWebAccountContext> accounts;
    ASSERT_EQ(context.GetWebAccountContext(accounts.receive_typed()), 0);
    oxa::objptr_t<vlt::bl::ISearchContext> search;
    ASSERT_EQ(context.GetSearchContext(search.receive_typed()), 0);
    oxa::objptr_t<vlt::bl::ISecureMemoContext> again;
    ASSERT_EQ(context.GetSecureMemoContext(again.receive_typed()), 0);
    EXPECT_EQ(again.get(), memos.get());
    EXPECT_NE(static_cast<void*>(memos.get()), static_cast<void*>(accounts.get()));
    const std::vector<std::function<oxa::result_t()>> others = {
        [&] { oxa::objptr_t<vlt::bl::ISecureMemoGroupContext> c; return context.GetSecureMemoGroupContext(c.receive_typed()); },
        [&] { oxa::objptr_t<vlt::bl::IIdentityContext> c; return context.GetIdentityContext(c.receive_typed()); },
        [&] { oxa::objptr_t<vlt::bl::IWebAccountIconContext> c; return context.GetWebAccountIconContext(c.receive_typed()); },
        [&] { oxa::objptr_t<vlt::bl::IWebAccountGroupContext> c; return context.GetWebAccountGroupContext(c.receive_typed()); },
        [&] { oxa::objptr_t<vlt::bl::IAppAccountContext> c; return context.GetAppAccountContext(c.receive_typed()); },
        [&] { oxa::objptr_t<vlt::bl::IAppAccountGroupContext> c; return context.GetAppAccountGroupContext(c.receive_typed()); },
    };
    for (const auto& get : others) EXPECT_EQ(get(), 0);

    auto* memoFake = FakeOf(memos.get());
    vlt::bl::IDatabaseDistributor* distributor = memoFake->GetDatabaseDistributor().get();
    EXPECT_EQ(FakeOf(accounts.get())->GetDatabaseDistributor().get(), distributor);
    distributor->AddRef();
    EXPECT_EQ(distributor->Release(), 9u);
    EXPECT_NE(FakeOf(search.get())->keeper, nullptr);

    // Locked: nothing to reach.
    EXPECT_EQ(distributor->GetCurrentSecureMemosDatabase(), nullptr);
    faces.impl->SetDatabasePath(bl_test::Utf16(folder.File("vault.db")));
    ASSERT_EQ(faces.impl->Unlock(bl_test::Password("pw")), vlt::bl::database_unlocking_result::Unlocked);
    const auto fileMemos = distributor->GetSecureMemosDatabase();
    ASSERT_NE(fileMemos, nullptr);
    EXPECT_EQ(distributor->GetCurrentSecureMemosDatabase(), fileMemos);
    EXPECT_EQ(distributor->GetTransactionSecureMemosDatabase(), nullptr);

    // A transaction: changes go to the working copy until Commit, and the counts read it.
    ASSERT_EQ(context.BeginTransaction(), 0);
    const auto copyMemos = distributor->GetTransactionSecureMemosDatabase();
    ASSERT_NE(copyMemos, nullptr);
    copyMemos->CreateSecureMemo("in transaction", vlt::dao::RootSecureMemoGroupGuid(), vlt::dao::Guid{});
    const auto web = distributor->GetTransactionAccountsDatabase()->CreateWebAccount(
        "web", vlt::dao::RootWebAccountGroupGuid(), vlt::dao::Guid{});
    web->SetActive(true);
    web->Flush();
    vlt::bl::ActiveEntitiesNumber number{};
    ASSERT_EQ(context.GetActiveEntitiesNumber(&number), 0);
    EXPECT_EQ(number.activeAccountsNumber, 1u);
    EXPECT_EQ(fileMemos->GetAllSecureMemoGuids(true).size(), 0u);
    EXPECT_EQ(distributor->GetCurrentSecureMemosDatabase()->GetAllSecureMemoGuids(true).size(), 1u);
    EXPECT_EQ(context.Commit(), 0);
    EXPECT_EQ(fileMemos->GetAllSecureMemoGuids(true).size(), 1u);
    EXPECT_EQ(timer.Queued(), 1u);  // the commit's publication

    ASSERT_EQ(context.BeginTransaction(), 0);
    distributor->GetTransactionAccountsDatabase()
        ->CreateWebAccount("dropped", vlt::dao::RootWebAccountGroupGuid(), vlt::dao::Guid{})
        ->Flush();
    EXPECT_EQ(context.Rollback(), 0);
    ASSERT_EQ(context.GetActiveEntitiesNumber(&number), 0);
    EXPECT_EQ(number.activeAccountsNumber, 1u);

    // The contexts outlive the database context only as long as they are held.
    faces = bl_test::ContextFaces();
    again.reset();
    memos.reset();
    accounts.reset();
    EXPECT_GT(oxa::detail::ModuleObjectCount(), before);
    timer.RunAll();
    search.reset();
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), before);
}

}  // namespace
