#include "bl/database_distributor_impl.h"

#include <functional>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "bl/context_base.h"
#include "bl/create_context.h"
#include "bl/dao_keeper.h"
#include "bl_test_support.h"
#include "dao/iaccounts_database.h"
#include "dao/iidentities_database.h"
#include "dao/isecure_memos_database.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object.h"
#include "support/service_locator.h"
#include "validator/create_validator.h"

namespace {

using bl_test::DaoPtr;
using vlt::bl::DatabaseDistributorImpl;
using vlt::bl::IDatabaseDistributor;
using vlt::bl::helpers::DaoKeeper;

// A validator double: the per-family validators are distinct handles that keep this
// validator alive (never used as validators, they stand on addresses inside it).
class FakeValidator : public vlt::validator::IValidator, public boost::enable_shared_from_this<FakeValidator> {
public:
    explicit FakeValidator(DaoPtr dao) : dao(std::move(dao)) {}

    boost::shared_ptr<vlt::validator::IAccountsValidator> GetAccountsValidator() override { return Face<0>(); }
    boost::shared_ptr<vlt::validator::IBookmarksValidator> GetBookmarksValidator() override { return Face<1>(); }
    boost::shared_ptr<vlt::validator::ISecureMemosValidator> GetSecureMemosValidator() override { return Face<2>(); }
    boost::shared_ptr<vlt::validator::IIdentitiesValidator> GetIdentitiesValidator() override { return Face<3>(); }

    const DaoPtr dao;

private:
    struct AnyValidator {
        template <typename V>
        operator boost::shared_ptr<V>() const {
            return boost::shared_ptr<V>(owner, reinterpret_cast<V*>(address));
        }
        boost::shared_ptr<FakeValidator> owner;
        char* address;
    };
    template <int N>
    AnyValidator Face() {
        return AnyValidator{shared_from_this(), reinterpret_cast<char*>(this) + N};
    }
};

// The data-access object that every validator of the test was made over, in order.
std::vector<DaoPtr> g_validatedDaos;

}  // namespace

// The validator factory of this test program.
boost::shared_ptr<vlt::validator::IValidator> vlt::validator::CreateValidator(const DaoPtr& dao) {
    g_validatedDaos.push_back(dao);
    return boost::make_shared<FakeValidator>(dao);
}

namespace {

using Distributor = oxa::Object<DatabaseDistributorImpl, oxa::SimpleObjectFactory>;

oxa::objptr_t<Distributor> MakeDistributor(oxa::IServiceLocator* locator) {
    Distributor* distributor = nullptr;
    EXPECT_EQ(Distributor::Create(locator, &distributor), 0);
    return oxa::objptr_t<Distributor>::adopt(distributor);
}

// What one family's four getters answer, as addresses (0 for empty).
struct Answers {
    const void* direct;
    const void* transaction;
    const void* current;
    const void* validator;
};

// One record family: its four getters and its database of a data-access object.
struct Family {
    const char* name;
    std::function<Answers(IDatabaseDistributor&)> answers;
    std::function<const void*(const DaoPtr&)> databaseOf;
};

const std::vector<Family>& Families() {
    static const std::vector<Family> families = {
        {"accounts",
         [](IDatabaseDistributor& d) {
             return Answers{d.GetAccountsDatabase().get(), d.GetTransactionAccountsDatabase().get(),
                            d.GetCurrentAccountsDatabase().get(), d.GetAccountsValidator().get()};
         },
         [](const DaoPtr& dao) -> const void* { return dao->GetAccountsDatabase().get(); }},
        {"secure memos",
         [](IDatabaseDistributor& d) {
             return Answers{d.GetSecureMemosDatabase().get(), d.GetTransactionSecureMemosDatabase().get(),
                            d.GetCurrentSecureMemosDatabase().get(), d.GetSecureMemosValidator().get()};
         },
         [](const DaoPtr& dao) -> const void* { return dao->GetSecureMemosDatabase().get(); }},
        {"identities",
         [](IDatabaseDistributor& d) {
             return Answers{d.GetIdentitiesDatabase().get(), d.GetTransactionIdentitiesDatabase().get(),
                            d.GetCurrentIdentitiesDatabase().get(), d.GetIdentitiesValidator().get()};
         },
         [](const DaoPtr& dao) -> const void* { return dao->GetIdentitiesDatabase().get(); }},
    };
    return families;
}

// All twelve getters answer empty pointers.
void ExpectNothingAvailable(IDatabaseDistributor& distributor) {
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        const Answers answers = family.answers(distributor);
        EXPECT_EQ(answers.direct, nullptr);
        EXPECT_EQ(answers.transaction, nullptr);
        EXPECT_EQ(answers.current, nullptr);
        EXPECT_EQ(answers.validator, nullptr);
    }
}

// The twelve getters follow the keeper: no keeper, a vault open, a transaction open, and
// the vault locked again; validators are made over the working copy only.
TEST(DatabaseDistributor, GettersFollowTheKeeper) {
    oxa::test::ServiceLocator locator;
    const auto distributor = MakeDistributor(&locator);
    ExpectNothingAvailable(*distributor);

    vault_test::TempFolder folder;
    DaoPtr file = dao_test::OpenDao(folder.File("vault.db"), "pw");
    auto keeper = boost::make_shared<DaoKeeper>();
    keeper->SetDao(file);
    distributor->SetDaoKeeper(keeper);
    g_validatedDaos.clear();
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        const Answers open = family.answers(*distributor);
        EXPECT_EQ(open.direct, family.databaseOf(file));
        EXPECT_EQ(open.transaction, nullptr);
        EXPECT_EQ(open.current, family.databaseOf(file));
        EXPECT_EQ(open.validator, nullptr);
    }
    EXPECT_TRUE(g_validatedDaos.empty());

    ASSERT_EQ(keeper->BeginTransaction(), 0);
    const DaoPtr copy = keeper->GetDao();
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        const Answers transaction = family.answers(*distributor);
        EXPECT_EQ(transaction.direct, family.databaseOf(file));
        EXPECT_EQ(transaction.transaction, family.databaseOf(copy));
        EXPECT_EQ(transaction.current, family.databaseOf(copy));
        EXPECT_NE(transaction.validator, nullptr);
    }
    EXPECT_EQ(g_validatedDaos, std::vector<DaoPtr>(3, copy));
    keeper->Rollback();

    file.reset();
    ExpectNothingAvailable(*distributor);
    g_validatedDaos.clear();
}

// Every validator getter builds a new validator.
TEST(DatabaseDistributor, EachValidatorRequestMakesANewValidator) {
    oxa::test::ServiceLocator locator;
    const auto distributor = MakeDistributor(&locator);
    auto dao = boost::make_shared<bl_test::FakeDao>();
    auto keeper = boost::make_shared<DaoKeeper>();
    keeper->SetDao(dao);
    distributor->SetDaoKeeper(keeper);
    ASSERT_EQ(keeper->BeginTransaction(), 0);
    const auto first = distributor->GetSecureMemosValidator();
    const auto second = distributor->GetSecureMemosValidator();
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);
    keeper->Rollback();
    g_validatedDaos.clear();
}

TEST(DatabaseDistributor, AnswersItsOwnInterfaceOnly) {
    oxa::test::ServiceLocator locator;
    const auto distributor = MakeDistributor(&locator);
    void* out = &locator;
    EXPECT_EQ(distributor->QueryInterface(0x12345678, &out), oxa::eNoInterface);
    EXPECT_EQ(out, nullptr);
    for (const oxa::iid_t iid : {0u, oxa::iid_of<IDatabaseDistributor>}) {
        ASSERT_EQ(distributor->QueryInterface(iid, &out), 0);
        EXPECT_EQ(out, static_cast<IDatabaseDistributor*>(distributor.get()));
        static_cast<IDatabaseDistributor*>(out)->Release();
    }
}

// ---- entity contexts and their wiring ----

class IFakeContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x0f0f0001u);

protected:
    ~IFakeContext() = default;
};

class FakeContext : public vlt::bl::ContextBase<IFakeContext, FakeContext> {
public:
    explicit FakeContext(oxa::IServiceLocator* locator) : ContextBase(locator) {}
};

// The contract exception's text when call throws E, else "".
template <typename E>
std::string Violation(const std::function<void()>& call) {
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return "";
}

// A context is bound once: a null distributor and a second binding are require violations
// that leave the first binding in place, and an unbound context has no distributor to give.
TEST(ContextBase, BindsToOneDistributorOnce) {
    oxa::test::ServiceLocator locator;
    const auto first = MakeDistributor(&locator);
    const auto second = MakeDistributor(&locator);
    oxa::objptr_t<FakeContext> context(new FakeContext(&locator));

    using code_contracts::NotNullPointerException;
    using code_contracts::NullPointerException;
    using code_contracts::RequireViolationException;
    EXPECT_NE(Violation<NullPointerException<RequireViolationException>>([&] { context->GetDatabaseDistributor(); })
                  .find("'m_databaseDistributor'"),
              std::string::npos);
    EXPECT_NE(Violation<NullPointerException<RequireViolationException>>(
                  [&] { context->SetDatabaseDistributor(nullptr); })
                  .find("'databaseDistributor'"),
              std::string::npos);

    context->SetDatabaseDistributor(first.get());
    const std::string again = Violation<NotNullPointerException<RequireViolationException>>(
        [&] { context->SetDatabaseDistributor(second.get()); });
    EXPECT_NE(again.find("'m_databaseDistributor'"), std::string::npos) << again;
    EXPECT_NE(again.find("Description: unexpected not null pointer"), std::string::npos) << again;
    EXPECT_EQ(context->GetDatabaseDistributor().get(), first.get());
}

TEST(ContextBase, AnswersZeroAndItsInterface) {
    oxa::test::ServiceLocator locator;
    oxa::objptr_t<FakeContext> context(new FakeContext(&locator));
    for (const oxa::iid_t iid : {0u, oxa::iid_of<IFakeContext>}) {
        void* out = nullptr;
        ASSERT_EQ(context->QueryInterface(iid, &out), 0);
        EXPECT_EQ(out, static_cast<IFakeContext*>(context.get()));
        EXPECT_EQ(context->Release(), 1u);
    }
    void* out = &locator;
    EXPECT_EQ(context->QueryInterface(oxa::iid_of<IDatabaseDistributor>, &out), oxa::eNoInterface);
    EXPECT_EQ(out, &locator);
}

// CreateContext wires a new context; with a null distributor nothing stays alive. The
// distributor lives as long as the contexts that hold it, and then releases its keeper.
TEST(CreateContext, WiresContextsThatKeepTheDistributor) {
    oxa::test::ServiceLocator locator;
    const std::int32_t before = oxa::detail::ModuleObjectCount();
    EXPECT_THROW((vlt::bl::CreateContext<IFakeContext, FakeContext>(&locator, nullptr)),
                 code_contracts::RequireViolationException);
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), before);

    auto keeper = boost::make_shared<DaoKeeper>();
    auto distributor = MakeDistributor(&locator);
    distributor->SetDaoKeeper(keeper);
    std::vector<oxa::objptr_t<FakeContext>> contexts;
    for (int i = 0; i < 3; ++i) {
        contexts.push_back(vlt::bl::CreateContext<IFakeContext, FakeContext>(&locator, distributor.get()));
        EXPECT_EQ(contexts.back()->GetDatabaseDistributor().get(), distributor.get());
    }
    IDatabaseDistributor* raw = distributor.detach();
    EXPECT_EQ(raw->Release(), 3u);  // the contexts' references remain
    EXPECT_EQ(keeper.use_count(), 2);
    contexts.clear();
    EXPECT_EQ(keeper.use_count(), 1);
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), before);
}

}  // namespace
