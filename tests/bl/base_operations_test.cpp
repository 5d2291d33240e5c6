// The generic entity operations: their argument checks, result codes and collectors over a
// small trait double, and the whole path over the web account operations and a vault.
#include "bl/base_operations.h"

#include <clocale>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "bl/account_base_operations_impl.h"
#include "support/recording_tracer.h"
#include "vault_fixture.h"

namespace {

using vlt::bl::helpers::BaseOperations;
using vlt::bl::helpers::FailureTraceTarget;
using vlt::bl::helpers::ToDaoGuid;
using vlt::bl::helpers::ToEntityGuid;
using vlt::dao::Guid;

// ---- a trait double over records kept in a map ----

struct FakeRecord {
    Guid guid;
    std::string name;
    Guid GetGuid() const { return guid; }
};

struct FakeEntity {
    oxa::guid_t guid;
    std::string name;
};

struct FakeDatabase {
    std::map<Guid, boost::shared_ptr<FakeRecord>> records;
    std::vector<Guid> listed;                     // what GetAllEntityGuids answers
    std::map<Guid, std::vector<Guid>> children;   // parents and their dependents
    std::set<Guid> failingFill;                   // FillEntity throws for these
    bool createFails = false;
    std::vector<Guid> parentsAsked;
    std::vector<Guid> removed;
    int created = 0;

    Guid Add(std::uint8_t number, const std::string& name) {
        Guid guid{};
        guid.data[15] = number;
        records[guid] = boost::make_shared<FakeRecord>(FakeRecord{guid, name});
        return guid;
    }
};

struct FakeOperations {
    using EntityType = FakeEntity;
    using EntityDatabaseType = FakeDatabase;
    using EntityDaoRecordType = FakeRecord;
    using Db = boost::shared_ptr<FakeDatabase>;
    using Record = boost::shared_ptr<FakeRecord>;

    static std::vector<Guid> GetAllEntityGuids(Db database) { return database->listed; }
    static bool TryGetDependentEntityGuids(Db database, const Guid& parent, std::vector<Guid>& guids) {
        database->parentsAsked.push_back(parent);
        const auto it = database->children.find(parent);
        if (it == database->children.end()) return false;
        guids = it->second;
        return true;
    }
    static Record GetEntityDaoRecord(Db database, const Guid& guid) {
        const auto it = database->records.find(guid);
        return it == database->records.end() ? Record() : it->second;
    }
    static Record CreateEntityDaoRecord(Db database, const FakeEntity&) {
        if (database->createFails) return {};
        ++database->created;
        return GetEntityDaoRecord(database, database->Add(static_cast<std::uint8_t>(100 + database->created), ""));
    }
    static FakeEntity FillEntity(Db database, Record record) {
        if (database->failingFill.count(record->guid)) throw std::runtime_error("unreadable " + record->name);
        return FakeEntity{ToEntityGuid(record->guid), record->name};
    }
    static void UpdateEntityDaoRecord(Db, const FakeEntity& entity, Record record) { record->name = entity.name; }
    static void Remove(Db database, Record record) { database->removed.push_back(record->guid); }
};

struct StrictFakeOperations : FakeOperations {
    static constexpr bool kStrictDependents = true;
};

using Operations = BaseOperations<FakeOperations>;
using Strict = BaseOperations<StrictFakeOperations>;
using Entities = Operations::Entities;

std::vector<std::string> Names(const Entities& entities) {
    std::vector<std::string> names;
    for (const FakeEntity& e : entities) names.push_back(e.name);
    return names;
}

Entities Prefilled() {
    Entities entities;
    entities.push_back(FakeEntity{oxa::guid_t{}, "before"});
    return entities;
}

class GenericOperations : public ::testing::Test {
public:
    boost::shared_ptr<FakeDatabase> database = boost::make_shared<FakeDatabase>();
    oxa::test::RecordingTracer tracer;
    FailureTraceTarget target{&tracer, "GetAllThingsInGroup"};
};

TEST_F(GenericOperations, WithoutADatabaseNothingHappens) {
    const boost::shared_ptr<FakeDatabase> none;
    Entities entities = Prefilled();
    FakeEntity entity{oxa::guid_t{}, "kept"};
    oxa::guid_t some;
    some.data[0] = 1;
    EXPECT_EQ(Operations::GetAllEntities(none, entities), oxa::eInvalidArgument);
    EXPECT_EQ(Operations::GetDependentEntities(none, some, entities, target), oxa::eInvalidArgument);
    EXPECT_EQ(Operations::GetEntity(none, some, entity), oxa::eInvalidArgument);
    EXPECT_EQ(Operations::AddEntity(none, entity), oxa::eInvalidArgument);
    EXPECT_EQ(Operations::UpdateEntity(none, FakeEntity{some, "x"}), oxa::eInvalidArgument);
    EXPECT_EQ(Operations::RemoveEntity(none, some), oxa::eInvalidArgument);
    EXPECT_EQ(Names(entities), std::vector<std::string>{"before"});
    EXPECT_EQ(entity.name, "kept");
}

TEST_F(GenericOperations, GetAllEntitiesStopsAtAVanishedRecord) {
    Entities entities = Prefilled();
    EXPECT_EQ(Operations::GetAllEntities(database, entities), oxa::sOk);
    EXPECT_TRUE(entities.empty());

    for (std::uint8_t i = 1; i <= 5; ++i) database->listed.push_back(database->Add(i, "e" + std::to_string(i)));
    ASSERT_EQ(Operations::GetAllEntities(database, entities), oxa::sOk);
    EXPECT_EQ(Names(entities), (std::vector<std::string>{"e1", "e2", "e3", "e4", "e5"}));
    database->records.erase(database->listed[2]);
    EXPECT_EQ(Operations::GetAllEntities(database, entities), oxa::eFail);
    EXPECT_EQ(Names(entities), (std::vector<std::string>{"e1", "e2"}));
}

TEST_F(GenericOperations, DependentsPassOverWhatCannotBeRead) {
    const Guid parent = database->Add(50, "parent");
    const Guid childless = database->Add(51, "childless");
    std::vector<Guid> guids;
    for (std::uint8_t i = 1; i <= 4; ++i) guids.push_back(database->Add(i, "c" + std::to_string(i)));
    database->children[parent] = guids;
    database->children[childless] = {};
    database->children[Guid{}] = {guids[3]};
    database->failingFill.insert(guids[1]);

    Entities entities = Prefilled();
    const oxa::guid_t unknown = ToEntityGuid(database->Add(52, "unknown"));
    EXPECT_EQ(Operations::GetDependentEntities(database, unknown, entities, target), oxa::eFail);
    EXPECT_EQ(Names(entities), std::vector<std::string>{"before"});

    EXPECT_EQ(Operations::GetDependentEntities(database, ToEntityGuid(childless), entities, target), oxa::sOk);
    EXPECT_TRUE(entities.empty());

    ASSERT_EQ(Operations::GetDependentEntities(database, ToEntityGuid(parent), entities, target), oxa::sOk);
    EXPECT_EQ(Names(entities), (std::vector<std::string>{"c1", "c3", "c4"}));
    ASSERT_EQ(tracer.Lines().size(), 1u);
    EXPECT_EQ(tracer.Lines()[0].rfind("GetAllThingsInGroup", 0), 0u) << tracer.Lines()[0];
    EXPECT_NE(tracer.Lines()[0].find("unreadable c2"), std::string::npos) << tracer.Lines()[0];
    EXPECT_TRUE(tracer.Has(oxa::ITracer::kError, tracer.Lines()[0]));

    // The null parent reaches the trait unchanged.
    ASSERT_EQ(Operations::GetDependentEntities(database, oxa::guid_t{}, entities, target), oxa::sOk);
    EXPECT_EQ(database->parentsAsked.back(), Guid{});
    EXPECT_EQ(Names(entities), std::vector<std::string>{"c4"});

    // A vanished record still ends the tolerant collection.
    database->records.erase(guids[2]);
    EXPECT_EQ(Operations::GetDependentEntities(database, ToEntityGuid(parent), entities, target), oxa::eFail);
    EXPECT_EQ(Names(entities), std::vector<std::string>{"c1"});
}

TEST_F(GenericOperations, StrictDependentsFailOnWhatCannotBeRead) {
    const Guid parent = database->Add(50, "parent");
    const Guid first = database->Add(1, "c1");
    const Guid second = database->Add(2, "c2");
    database->children[parent] = {first, second};
    Entities entities;
    ASSERT_EQ(Strict::GetDependentEntities(database, ToEntityGuid(parent), entities, target), oxa::sOk);
    EXPECT_EQ(Names(entities), (std::vector<std::string>{"c1", "c2"}));
    database->failingFill.insert(second);
    EXPECT_THROW(Strict::GetDependentEntities(database, ToEntityGuid(parent), entities, target), std::runtime_error);
    EXPECT_EQ(Names(entities), std::vector<std::string>{"c1"});
    EXPECT_TRUE(tracer.Lines().empty());
    database->records.erase(first);
    EXPECT_EQ(Strict::GetDependentEntities(database, ToEntityGuid(parent), entities, target), oxa::eFail);
}

TEST_F(GenericOperations, GetEntityByGuid) {
    const Guid stored = database->Add(1, "stored");
    FakeEntity entity{oxa::guid_t{}, "untouched"};
    EXPECT_EQ(Operations::GetEntity(database, oxa::guid_t{}, entity), oxa::eFail);
    oxa::guid_t missing;
    missing.data[15] = 2;
    EXPECT_EQ(Operations::GetEntity(database, missing, entity), oxa::eFail);
    EXPECT_EQ(entity.name, "untouched");
    ASSERT_EQ(Operations::GetEntity(database, ToEntityGuid(stored), entity), oxa::sOk);
    EXPECT_EQ(entity.name, "stored");
    EXPECT_EQ(entity.guid, ToEntityGuid(stored));
}

// A new entity comes with the null GUID and leaves with its record's; any set byte refuses it.
TEST_F(GenericOperations, AddEntityGivesTheNewGuid) {
    for (std::size_t byte = 0; byte < 16; ++byte) {
        FakeEntity entity{oxa::guid_t{}, "new"};
        entity.guid.data[byte] = 0x80;
        EXPECT_EQ(Operations::AddEntity(database, entity), oxa::eInvalidArgument) << byte;
    }
    EXPECT_EQ(database->created, 0);

    FakeEntity entity{oxa::guid_t{}, "new"};
    ASSERT_EQ(Operations::AddEntity(database, entity), oxa::sOk);
    ASSERT_EQ(database->created, 1);
    const auto record = database->records.at(ToDaoGuid(entity.guid));
    EXPECT_EQ(record->name, "new");

    database->createFails = true;
    FakeEntity refused{oxa::guid_t{}, "refused"};
    EXPECT_EQ(Operations::AddEntity(database, refused), oxa::eFail);
    EXPECT_EQ(refused.guid, oxa::guid_t{});
}

TEST_F(GenericOperations, UpdateAndRemoveNeedAStoredGuid) {
    const Guid stored = database->Add(1, "stored");
    oxa::guid_t missing;
    missing.data[15] = 9;
    EXPECT_EQ(Operations::UpdateEntity(database, FakeEntity{oxa::guid_t{}, "x"}), oxa::eInvalidArgument);
    EXPECT_EQ(Operations::UpdateEntity(database, FakeEntity{missing, "x"}), oxa::eFail);
    EXPECT_EQ(Operations::UpdateEntity(database, FakeEntity{ToEntityGuid(stored), "changed"}), oxa::sOk);
    EXPECT_EQ(database->records.at(stored)->name, "changed");

    EXPECT_EQ(Operations::RemoveEntity(database, oxa::guid_t{}), oxa::eInvalidArgument);
    EXPECT_EQ(Operations::RemoveEntity(database, missing), oxa::eNotFound);
    EXPECT_TRUE(database->removed.empty());
    EXPECT_EQ(Operations::RemoveEntity(database, ToEntityGuid(stored)), oxa::sOk);
    EXPECT_EQ(database->removed, std::vector<Guid>{stored});
}

// ---- the whole path over the web account operations and a vault ----

class WebAccountsThroughTheGenericLayer : public bl_test::VaultFixture {
public:
    using Web = BaseOperations<vlt::bl::helpers::WebAccountEntityOperations>;

    void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

    vlt::bl::entity::WebAccountEntity Account(const char16_t* name) {
        vlt::bl::entity::WebAccountEntity account;
        account.name = name;
        account.url = u"https://example.org";
        return account;
    }
};

TEST_F(WebAccountsThroughTheGenericLayer, AddGetUpdateListAndRemove) {
    auto account = Account(u"first \u00e9");
    ASSERT_EQ(Web::AddEntity(accounts, account), oxa::sOk);
    ASSERT_NE(account.guid, oxa::guid_t{});
    EXPECT_EQ(accounts->GetWebAccount(ToDaoGuid(account.guid))->GetName(), "first \xc3\xa9");
    auto second = Account(u"second");
    ASSERT_EQ(Web::AddEntity(accounts, second), oxa::sOk);

    vlt::bl::entity::WebAccountEntity read;
    ASSERT_EQ(Web::GetEntity(accounts, account.guid, read), oxa::sOk);
    EXPECT_EQ(read.name, account.name);
    EXPECT_EQ(read.parentGroupGuid, oxa::guid_t{});

    read.comment = u"changed";
    ASSERT_EQ(Web::UpdateEntity(accounts, read), oxa::sOk);
    EXPECT_EQ(accounts->GetWebAccount(ToDaoGuid(account.guid))->GetComment(), "changed");

    Web::Entities all;
    ASSERT_EQ(Web::GetAllEntities(accounts, all), oxa::sOk);
    EXPECT_EQ(all.size(), 2u);
    Web::Entities atRoot;
    oxa::test::RecordingTracer tracer;
    ASSERT_EQ(Web::GetDependentEntities(accounts, oxa::guid_t{}, atRoot, {&tracer, "GetAllWebAccountsInGroup"}),
              oxa::sOk);
    EXPECT_EQ(atRoot.size(), 2u);

    ASSERT_EQ(Web::RemoveEntity(accounts, account.guid), oxa::sOk);
    EXPECT_TRUE(accounts->GetWebAccount(ToDaoGuid(account.guid))->IsDeleted());
    ASSERT_EQ(Web::GetAllEntities(accounts, all), oxa::sOk);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].guid, second.guid);
    // A removed account is still found by its GUID, and removed again.
    EXPECT_EQ(Web::RemoveEntity(accounts, account.guid), oxa::sOk);
    oxa::guid_t missing;
    missing.data[0] = 0x42;
    EXPECT_EQ(Web::RemoveEntity(accounts, missing), oxa::eNotFound);
}

// An account that fails to read is left out of a group's listing with one error line.
TEST_F(WebAccountsThroughTheGenericLayer, AnUnreadableAccountIsLeftOutOfItsGroup) {
    const Guid group = accounts->CreateWebAccountGroup(vlt::dao::RootWebAccountGroupGuid(), "g", Guid{})->GetGuid();
    std::vector<Guid> guids;
    for (const char* name : {"a", "b", "c"}) guids.push_back(accounts->CreateWebAccount(name, group, Guid{})->GetGuid());
    std::sort(guids.begin(), guids.end());
    const auto broken = accounts->GetWebAccount(guids[1]);
    broken->SetUrlApplyType(static_cast<vlt::dao::UrlApplyType::Type>(8));
    broken->Flush();

    oxa::test::RecordingTracer tracer;
    Web::Entities entities;
    ASSERT_EQ(Web::GetDependentEntities(accounts, ToEntityGuid(group), entities, {&tracer, "GetAllWebAccountsInGroup"}),
              oxa::sOk);
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].guid, ToEntityGuid(guids[0]));
    EXPECT_EQ(entities[1].guid, ToEntityGuid(guids[2]));
    ASSERT_EQ(tracer.Lines().size(), 1u);
    EXPECT_EQ(tracer.Lines()[0].rfind("GetAllWebAccountsInGroup", 0), 0u) << tracer.Lines()[0];
    EXPECT_NE(tracer.Lines()[0].find("Invalid value of dao::UrlApplyType enumeration"), std::string::npos)
        << tracer.Lines()[0];
    // The same failure in the full listing is not passed over.
    EXPECT_THROW(Web::GetAllEntities(accounts, entities), std::exception);
}

}  // namespace
