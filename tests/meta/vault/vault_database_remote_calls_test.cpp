// The vault as a whole, its database context, the transaction and the search across an
// in-process link: every method reaches its own method of the served object with its
// arguments and brings the result and the in-out and out values back, contexts come back as
// proxies, the master password arrives byte for byte, and the stubs refuse unknown method
// numbers and short or garbled requests without calling the served object.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database_context_ps.h"
#include "database_ps.h"
#include "locked_call_allocator.h"
#include "oxa/ipsfactory_registry.h"
#include "vault_context_link.h"
#include "vault_ps_common.h"
#include "vlt_bl_meta_info_descriptors.h"

namespace {

using namespace vlt::bl;
using oxa::result_t;
using vlt::crypto::SafeString8_t;
using vlt::meta::test::CallLog;

constexpr result_t kVaultAnswer = oxa::MakeResult(0xa5890004u);
constexpr result_t kNotAvailable = oxa::eNotImplemented;  // a kind's context that is not there

SafeString8_t Password(const char* utf8) { return SafeString8_t(utf8, utf8 + std::char_traits<char>::length(utf8)); }

class FakeSearch : public oxa::test::Counted<ISearchContext> {
public:
    result_t Select(const oxa::string16_t& text, entity::Selection& selection) override {
        log.Note("Select");
        seenText = text;
        seenMemos = selection.memos.size();
        if (text.empty()) return oxa::eNotFound;
        selection = entity::Selection{};
        if (text == u"nothing") return oxa::eNotFound;
        selection.webAccounts.resize(1);
        selection.webAccounts[0].name = u"found";
        selection.identities.resize(2);
        return oxa::sOk;
    }
    CallLog log;
    oxa::string16_t seenText;
    std::size_t seenMemos = 0;
};

class FakeDatabaseContext : public oxa::test::Counted<IDatabaseContext> {
public:
    // The transaction is a face of the database context, as in the vault.
    result_t QueryInterface(oxa::iid_t iid, void** out) override {
        if (iid == oxa::iid_of<IContextTransaction>) {
            *out = static_cast<IContextTransaction*>(this);
            AddRef();
            return oxa::sOk;
        }
        return Counted<IDatabaseContext>::QueryInterface(iid, out);
    }
    result_t BeginTransaction() override { return Seen("BeginTransaction"); }
    result_t Commit() override { return Seen("Commit"); }
    result_t Rollback() override { return Seen("Rollback"); }
    result_t HasChanges() override { return Seen("HasChanges"); }
    result_t GetSecureMemoContext(ISecureMemoContext** c) override { return None("GetSecureMemoContext", c); }
    result_t GetSecureMemoGroupContext(ISecureMemoGroupContext** c) override {
        return None("GetSecureMemoGroupContext", c);
    }
    result_t GetIdentityContext(IIdentityContext** c) override { return None("GetIdentityContext", c); }
    result_t GetWebAccountContext(IWebAccountContext** c) override { return None("GetWebAccountContext", c); }
    result_t GetWebAccountIconContext(IWebAccountIconContext** c) override {
        return None("GetWebAccountIconContext", c);
    }
    result_t GetWebAccountGroupContext(IWebAccountGroupContext** c) override {
        return None("GetWebAccountGroupContext", c);
    }
    result_t GetAppAccountContext(IAppAccountContext** c) override { return None("GetAppAccountContext", c); }
    result_t GetAppAccountGroupContext(IAppAccountGroupContext** c) override {
        return None("GetAppAccountGroupContext", c);
    }
    result_t GetActiveEntitiesNumber(ActiveEntitiesNumber* number) override {
        seenNumber = *number;
        if (log.answer >= 0) *number = {7, 3};
        return Seen("GetActiveEntitiesNumber");
    }
    result_t GetSearchContext(ISearchContext** context) override {
        *context = &search;
        search.AddRef();
        return Seen("GetSearchContext");
    }

    result_t Seen(const char* name) { return log.Note(name); }
    template <class I>
    result_t None(const char* name, I** context) {
        *context = nullptr;
        log.Note(name);
        return kNotAvailable;
    }

    CallLog log;
    ActiveEntitiesNumber seenNumber;
    FakeSearch search;
};

class FakeDatabase : public oxa::test::Counted<IDatabase> {
public:
    FakeDatabase() { log.answer = kVaultAnswer; }

    result_t Initialize(const oxa::string16_t& p) override {
        path = p;
        return Seen("Initialize");
    }
    result_t GetDatabaseAvailability(database_availability::Type& availability) override {
        seenValue = availability;
        availability = database_availability::Both;
        return Seen("GetDatabaseAvailability");
    }
    result_t Lock() override {
        if (throwOnLock) throw std::runtime_error("lock");
        return Seen("Lock");
    }
    result_t Unlock(const SafeString8_t& p, UnlockingResult& result) override {
        password.assign(p.begin(), p.end());
        seenResult = result;
        result = {1, 4};
        return Seen("Unlock");
    }
    result_t GetDatabaseUnlockingState(unlocking_state::Type& state) override {
        seenValue = state;
        state = unlocking_state::CloudUnlocked;
        return Seen("GetDatabaseUnlockingState");
    }
    result_t ChangePassword(const SafeString8_t& p) override { return WithPassword("ChangePassword", p); }
    result_t CheckLocalDatabasePassword(const SafeString8_t& p) override {
        return WithPassword("CheckLocalDatabasePassword", p);
    }
    result_t OverwriteLocalDatabase() override { return Seen("OverwriteLocalDatabase"); }
    result_t OverwriteCloudDatabase() override { return Seen("OverwriteCloudDatabase"); }
    result_t RecreateDatabases(const SafeString8_t& p) override { return WithPassword("RecreateDatabases", p); }
    result_t GetDatabaseContext(IDatabaseContext** c) override {
        *c = context;
        if (context) context->AddRef();
        return Seen("GetDatabaseContext");
    }
    result_t GetSynchronizationContext(ISynchronizationContext** c) override {
        *c = nullptr;
        return Seen("GetSynchronizationContext");
    }

    result_t Seen(const char* name) { return log.Note(name); }
    result_t WithPassword(const char* name, const SafeString8_t& p) {
        password.assign(p.begin(), p.end());
        return Seen(name);
    }

    CallLog log;
    bool throwOnLock = false;
    oxa::string16_t path;
    std::vector<char> password;
    unsigned seenValue = 0;
    UnlockingResult seenResult;
    IDatabaseContext* context = nullptr;
};

// The entity contexts' link with the factories of the database, its context, the
// transaction and the search added in both processes, and every vault structure described.
class VaultDatabaseRemoteCalls : public vlt::meta::test::VaultContextLink {
protected:
    VaultDatabaseRemoteCalls() {
        using oxa::remote_test::LinkEnd;
        for (LinkEnd* end : {static_cast<LinkEnd*>(&client), &server}) {
            oxa::objptr_t<oxa::IPSFactoryRegistry> factories;
            end->process.locator.GetInterface(oxa::iid_of<oxa::IPSFactoryRegistry>, 0, factories.receive());
            for (const oxa::remoting::PSCreatorTable* table :
                 {&vlt::meta::DatabasePSDeclarations(), &vlt::meta::DatabaseContextPSDeclarations(),
                  &vlt::meta::ContextTransactionPSDeclarations(), &vlt::meta::SearchContextPSDeclarations()}) {
                oxa::objptr_t<oxa::IPSFactory> factory;
                EXPECT_EQ(oxa::remoting::CreatePSFactory(&end->process.locator, *table, factory.receive_typed()),
                          oxa::sOk);
                EXPECT_EQ(factories->RegisterFactory(table->iid, factory.get()), oxa::sOk);
            }
            for (oxa::SerObjDescriptorCell* cell : vlt::meta::VltBlMetaInfoDescriptors::Descriptors())
                end->process.Describe(*cell);
        }
    }

    FakeDatabase database;
    FakeDatabaseContext context;
};

TEST_F(VaultDatabaseRemoteCalls, EachDatabaseMethodReachesItsOwnMethodAndAnswers) {
    const oxa::objptr_t<IDatabase> db = Remote<IDatabase>(&database);
    ASSERT_TRUE(db);

    database_availability::Type availability = database_availability::Nothing;
    unlocking_state::Type state = unlocking_state::NothingUnlocked;
    UnlockingResult result{5, 6};
    const SafeString8_t password = Password("p\xc3\xa4ss");  // 4 characters, 5 bytes
    struct Case {
        const char* name;
        std::function<result_t()> call;
        bool withPassword;
    };
    const std::vector<Case> cases = {
        {"Initialize", [&] { return db->Initialize(u"/vault/v.db"); }, false},
        {"GetDatabaseAvailability", [&] { return db->GetDatabaseAvailability(availability); }, false},
        {"Lock", [&] { return db->Lock(); }, false},
        {"Unlock", [&] { return db->Unlock(password, result); }, true},
        {"GetDatabaseUnlockingState", [&] { return db->GetDatabaseUnlockingState(state); }, false},
        {"ChangePassword", [&] { return db->ChangePassword(password); }, true},
        {"CheckLocalDatabasePassword", [&] { return db->CheckLocalDatabasePassword(password); }, true},
        {"OverwriteLocalDatabase", [&] { return db->OverwriteLocalDatabase(); }, false},
        {"OverwriteCloudDatabase", [&] { return db->OverwriteCloudDatabase(); }, false},
        {"RecreateDatabases", [&] { return db->RecreateDatabases(password); }, true},
        {"GetDatabaseContext",
         [&] {
             IDatabaseContext* c = nullptr;
             return db->GetDatabaseContext(&c);
         },
         false},
        {"GetSynchronizationContext",
         [&] {
             ISynchronizationContext* c = nullptr;
             return db->GetSynchronizationContext(&c);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database.log.Clear();
        database.password.clear();
        EXPECT_EQ(c.call(), kVaultAnswer);  // a failure of the vault comes back unchanged
        EXPECT_EQ(database.log.calls, std::vector<std::string>{c.name});
        // Every byte of the UTF-8 password, nothing more.
        if (c.withPassword) EXPECT_EQ(database.password, std::vector<char>(password.begin(), password.end()));
    }
    EXPECT_EQ(database.path, u"/vault/v.db");
    // In-out values: the caller's value reaches the vault and the vault's comes back,
    // whatever the result code.
    EXPECT_EQ(database.seenResult.localDatabaseUnlockingResult, 5u);
    EXPECT_EQ(database.seenResult.cloudDatabaseUnlockingResult, 6u);
    EXPECT_EQ(result.localDatabaseUnlockingResult, 1u);
    EXPECT_EQ(result.cloudDatabaseUnlockingResult, 4u);
    EXPECT_EQ(static_cast<unsigned>(availability), 3u);
    EXPECT_EQ(static_cast<unsigned>(state), 2u);
}

// The calls of the database's proxy, which carry the master password, take no memory from
// the calling process's allocator: their buffers come from the locked memory, wiped when
// freed.
TEST_F(VaultDatabaseRemoteCalls, PasswordCallsUseLockedMemoryOnTheCallingSide) {
    database.log.answer = oxa::sOk;
    const oxa::objptr_t<IDatabase> db = Remote<IDatabase>(&database);
    ASSERT_TRUE(db);
    const int allocations = client.process.locator.allocator.allocations;
    const int live = client.process.locator.allocator.live;
    UnlockingResult result;
    EXPECT_EQ(db->Unlock(Password("master"), result), oxa::sOk);
    EXPECT_EQ(db->ChangePassword(Password("another")), oxa::sOk);
    EXPECT_EQ(client.process.locator.allocator.allocations, allocations);
    EXPECT_EQ(client.process.locator.allocator.live, live);
    EXPECT_EQ(database.password, (std::vector<char>{'a', 'n', 'o', 't', 'h', 'e', 'r'}));
}

TEST(LockedCallAllocator, KeepsContentAcrossReallocationAndFollowsTheAllocatorRules) {
    oxa::IAllocator& allocator = vlt::meta::LockedCallAllocator::Instance();
    void* fresh = allocator.Reallocate(nullptr, 8);  // null p allocates
    EXPECT_NE(fresh, nullptr);
    allocator.Free(fresh);
    char* block = static_cast<char*>(allocator.Allocate(4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abcd", 4);
    char* grown = static_cast<char*>(allocator.Reallocate(block, 4096));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, "abcd", 4), 0);
    char* shrunk = static_cast<char*>(allocator.Reallocate(grown, 2));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(std::memcmp(shrunk, "ab", 2), 0);
    EXPECT_EQ(allocator.Reallocate(shrunk, 0), nullptr);  // size 0 frees
    allocator.Free(nullptr);
    void* face = nullptr;
    EXPECT_EQ(allocator.QueryInterface(oxa::iid_of<oxa::IAllocator>, &face), oxa::sOk);
    EXPECT_EQ(face, &allocator);
}

TEST_F(VaultDatabaseRemoteCalls, EmptyPasswordAndIncomingValuesTravel) {
    database.log.answer = oxa::sOk;
    const oxa::objptr_t<IDatabase> db = Remote<IDatabase>(&database);
    ASSERT_TRUE(db);

    database.password = {'x'};
    UnlockingResult result{0, 0};
    EXPECT_EQ(db->Unlock(SafeString8_t{}, result), oxa::sOk);
    EXPECT_TRUE(database.password.empty());

    database_availability::Type availability = database_availability::CloudOnly;
    EXPECT_EQ(db->GetDatabaseAvailability(availability), oxa::sOk);
    EXPECT_EQ(database.seenValue, 2u);

    // A wrong password is an answer, not a failure.
    database.log.answer = oxa::sFalse;
    EXPECT_EQ(db->CheckLocalDatabasePassword(Password("wrong")), oxa::sFalse);
}

TEST_F(VaultDatabaseRemoteCalls, ContextsComeBackAsProxiesAndCarryTheirCalls) {
    database.log.answer = oxa::sOk;
    database.context = &context;
    const oxa::objptr_t<IDatabase> db = Remote<IDatabase>(&database);
    ASSERT_TRUE(db);

    // Two requests give two references; releasing one leaves the other usable.
    IDatabaseContext* first = nullptr;
    IDatabaseContext* second = nullptr;
    ASSERT_EQ(db->GetDatabaseContext(&first), oxa::sOk);
    ASSERT_EQ(db->GetDatabaseContext(&second), oxa::sOk);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, static_cast<IDatabaseContext*>(&context));  // a proxy, not the object
    first->Release();

    // The transaction methods travel as numbers 0-3 of the database context.
    context.log.answer = oxa::sFalse;
    EXPECT_EQ(second->HasChanges(), oxa::sFalse);
    context.log.answer = oxa::sOk;
    EXPECT_EQ(second->BeginTransaction(), oxa::sOk);
    EXPECT_EQ(second->Commit(), oxa::sOk);
    EXPECT_EQ(second->Rollback(), oxa::sOk);
    EXPECT_EQ(context.log.calls, (std::vector<std::string>{"HasChanges", "BeginTransaction", "Commit", "Rollback"}));

    // The counts travel both ways; on a failure the vault's untouched values come back.
    ActiveEntitiesNumber number{1, 2};
    EXPECT_EQ(second->GetActiveEntitiesNumber(&number), oxa::sOk);
    EXPECT_EQ(context.seenNumber.activeAccountsNumber, 1u);
    EXPECT_EQ(context.seenNumber.activeIdentitiesNumber, 2u);
    EXPECT_EQ(number.activeAccountsNumber, 7u);
    EXPECT_EQ(number.activeIdentitiesNumber, 3u);
    context.log.answer = oxa::MakeResult(0x8000006au);
    number = {4, 5};
    EXPECT_EQ(second->GetActiveEntitiesNumber(&number), oxa::MakeResult(0x8000006au));
    EXPECT_EQ(number.activeAccountsNumber, 4u);
    EXPECT_EQ(number.activeIdentitiesNumber, 5u);
    context.log.answer = oxa::sOk;

    // Each per-kind getter reaches its own method; a null context comes back as null with
    // the method's code.
    struct Getter {
        const char* name;
        std::function<result_t(void**)> call;
    };
    IDatabaseContext* c = second;
    const std::vector<Getter> getters = {
        {"GetSecureMemoContext",
         [&](void** o) { return c->GetSecureMemoContext(reinterpret_cast<ISecureMemoContext**>(o)); }},
        {"GetSecureMemoGroupContext",
         [&](void** o) { return c->GetSecureMemoGroupContext(reinterpret_cast<ISecureMemoGroupContext**>(o)); }},
        {"GetIdentityContext",
         [&](void** o) { return c->GetIdentityContext(reinterpret_cast<IIdentityContext**>(o)); }},
        {"GetWebAccountContext",
         [&](void** o) { return c->GetWebAccountContext(reinterpret_cast<IWebAccountContext**>(o)); }},
        {"GetWebAccountIconContext",
         [&](void** o) { return c->GetWebAccountIconContext(reinterpret_cast<IWebAccountIconContext**>(o)); }},
        {"GetWebAccountGroupContext",
         [&](void** o) { return c->GetWebAccountGroupContext(reinterpret_cast<IWebAccountGroupContext**>(o)); }},
        {"GetAppAccountContext",
         [&](void** o) { return c->GetAppAccountContext(reinterpret_cast<IAppAccountContext**>(o)); }},
        {"GetAppAccountGroupContext",
         [&](void** o) { return c->GetAppAccountGroupContext(reinterpret_cast<IAppAccountGroupContext**>(o)); }},
    };
    for (const Getter& g : getters) {
        SCOPED_TRACE(g.name);
        context.log.Clear();
        void* out = &out;
        EXPECT_EQ(g.call(&out), kNotAvailable);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(context.log.calls, std::vector<std::string>{g.name});
    }

    // The search context: a proxy whose Select replaces the caller's selection.
    ISearchContext* search = nullptr;
    ASSERT_EQ(second->GetSearchContext(&search), oxa::sOk);
    ASSERT_NE(search, nullptr);
    entity::Selection selection;
    selection.memos.resize(3);
    EXPECT_EQ(search->Select(u"acc", selection), oxa::sOk);
    EXPECT_EQ(context.search.seenText, u"acc");
    EXPECT_EQ(context.search.seenMemos, 3u);
    EXPECT_TRUE(selection.memos.empty());
    ASSERT_EQ(selection.webAccounts.size(), 1u);
    EXPECT_EQ(selection.webAccounts[0].name, u"found");
    EXPECT_EQ(selection.identities.size(), 2u);

    // Nothing matched: the selection comes back emptied; an empty text leaves it as sent.
    selection.memos.resize(1);
    EXPECT_EQ(search->Select(u"nothing", selection), oxa::eNotFound);
    EXPECT_TRUE(selection.memos.empty());
    EXPECT_TRUE(selection.webAccounts.empty());
    selection.memos.resize(2);
    EXPECT_EQ(search->Select(u"", selection), oxa::eNotFound);
    EXPECT_EQ(selection.memos.size(), 2u);

    search->Release();
    second->Release();
    // Every reference that the agent's stubs took went back with the proxies.
    EXPECT_EQ(context.refs, 0);
    EXPECT_EQ(context.search.refs, 0);
}

TEST_F(VaultDatabaseRemoteCalls, TheTransactionInterfaceCarriesItsFourMethods) {
    const oxa::objptr_t<IContextTransaction> transaction = Remote<IContextTransaction>(&context);
    ASSERT_TRUE(transaction);
    EXPECT_EQ(transaction->BeginTransaction(), oxa::sOk);
    EXPECT_EQ(transaction->Commit(), oxa::sOk);
    EXPECT_EQ(transaction->Rollback(), oxa::sOk);
    context.log.answer = oxa::sFalse;
    EXPECT_EQ(transaction->HasChanges(), oxa::sFalse);
    EXPECT_EQ(context.log.calls, (std::vector<std::string>{"BeginTransaction", "Commit", "Rollback", "HasChanges"}));
}

// Nothing hands out the transaction by itself: a client reaches it by asking a database
// context proxy, which the agent's object answers, and gets a transaction proxy.
TEST_F(VaultDatabaseRemoteCalls, TheTransactionIsReachedByQueryingTheDatabaseContext) {
    const oxa::objptr_t<IDatabaseContext> ctx = Remote<IDatabaseContext>(&context);
    ASSERT_TRUE(ctx);
    IContextTransaction* transaction = nullptr;
    ASSERT_EQ(ctx->QueryInterface(oxa::iid_of<IContextTransaction>, reinterpret_cast<void**>(&transaction)),
              oxa::sOk);
    ASSERT_NE(transaction, nullptr);
    EXPECT_NE(static_cast<void*>(transaction), static_cast<void*>(ctx.get()));
    EXPECT_EQ(transaction->BeginTransaction(), oxa::sOk);
    EXPECT_EQ(context.log.calls, std::vector<std::string>{"BeginTransaction"});
    transaction->Release();
}

TEST_F(VaultDatabaseRemoteCalls, AFailedCallPathLeavesTheCallersValues) {
    database.context = &context;
    const oxa::objptr_t<IDatabase> db = Remote<IDatabase>(&database);
    ASSERT_TRUE(db);

    // The method throws: the stub answers 0x80020224.
    database.throwOnLock = true;
    EXPECT_EQ(db->Lock(), oxa::eRemoteCallFailed);

    client.closed = true;
    database_availability::Type availability = database_availability::LocalOnly;
    EXPECT_EQ(db->GetDatabaseAvailability(availability), oxa::eConnectionClosing);
    EXPECT_EQ(static_cast<unsigned>(availability), 1u);
    IDatabaseContext* kept = reinterpret_cast<IDatabaseContext*>(&database);
    EXPECT_EQ(db->GetDatabaseContext(&kept), oxa::eConnectionClosing);
    EXPECT_EQ(kept, reinterpret_cast<IDatabaseContext*>(&database));
    UnlockingResult result{9, 9};
    EXPECT_EQ(db->Unlock(Password("pw"), result), oxa::eConnectionClosing);
    EXPECT_EQ(result.localDatabaseUnlockingResult, 9u);
    EXPECT_TRUE(database.log.calls.empty());
    client.closed = false;
}

// Stubs called with hand-made requests: numbers past each table are refused, and requests
// that end early never reach the served object; garbled ones are refused or served.
TEST_F(VaultDatabaseRemoteCalls, StubsRefuseUnknownNumbersAndBrokenRequests) {
    ExpectNumbersBeyondRefused<IDatabase>(&database, database.log, 12);
    ExpectNumbersBeyondRefused<IDatabaseContext>(&context, context.log, 14);
    ExpectNumbersBeyondRefused<IContextTransaction>(&context, context.log, 4);
    ExpectNumbersBeyondRefused<ISearchContext>(&context.search, context.search.log, 1);

    const oxa::objptr_t<IDatabase> db = Remote<IDatabase>(&database);
    const oxa::objptr_t<IDatabaseContext> ctx = Remote<IDatabaseContext>(&context);
    const oxa::objptr_t<ISearchContext> search = Remote<ISearchContext>(&context.search);
    UnlockingResult result;
    database_availability::Type availability = database_availability::Both;
    entity::Selection selection;
    ActiveEntitiesNumber number;

    db->Initialize(u"/v.db");
    ExpectDamagedRequestsHandled<IDatabase>(&database, database.log);
    db->GetDatabaseAvailability(availability);
    ExpectDamagedRequestsHandled<IDatabase>(&database, database.log);
    db->Unlock(Password("secret"), result);
    ExpectDamagedRequestsHandled<IDatabase>(&database, database.log);
    db->ChangePassword(Password("pw"));
    ExpectDamagedRequestsHandled<IDatabase>(&database, database.log);
    ctx->GetActiveEntitiesNumber(&number);
    ExpectDamagedRequestsHandled<IDatabaseContext>(&context, context.log);
    search->Select(u"text", selection);
    ExpectDamagedRequestsHandled<ISearchContext>(&context.search, context.search.log);
}

}  // namespace
