// The entity and validation values: defaults, copies, their descriptors' field tables (the
// form in which they cross processes), and round trips found by serialization id through
// the binary serializer and through the storage serializer over a JSON document.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bl/entity/entity_descriptors.h"
#include "oxa/ibinary_serializer.h"
#include "oxa/ijson_storage_factory.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/istorage_serializer.h"
#include "oxa/iglobal_struct_meta_info_registry.h"
#include "oxa/memory_io.h"
#include "oxa/source/system/source/class_id_tables.h"
#include "support/binary_round_trip.h"
#include "support/service_locator.h"

namespace {

using namespace vlt::bl::entity;
using namespace vlt::bl::entity::validation;
using oxa::GetSerDescriptor;
using oxa::SerObjDescriptor;

oxa::guid_t Guid(std::uint8_t seed) {
    oxa::guid_t guid;
    for (std::uint8_t i = 0; i < 16; ++i) guid.data[i] = static_cast<std::uint8_t>(seed + i);
    return guid;
}

// Texts beyond the inline buffer and outside ASCII, so that copies and streams carry real
// heap buffers and every UTF-16 unit.
oxa::string16_t Text(const char16_t* stem) {
    return oxa::string16_t(stem) + oxa::string16_t(u" \u00e9\u4e2d\U0001F600 long enough for the heap");
}

WebAccountEntity FullWebAccount() {
    WebAccountEntity account;
    account.guid = Guid(1);
    account.name = Text(u"name");
    account.comment = Text(u"comment");
    account.defaultLogin = Guid(2);
    account.icon = {0x89, 0x50, 0x4e, 0x47, 0x00, 0xff};
    account.isAutoactivation = true;
    account.isFavorite = false;
    account.isActive = true;
    account.parentGroupGuid = Guid(3);
    account.url = Text(u"https://example.org/login");
    account.urlApplyType = UrlApplyType::DomainLevel2;
    return account;
}

AppAccountEntity FullAppAccount() {
    AppAccountEntity account;
    account.guid = Guid(4);
    account.name = Text(u"app");
    account.icon = {1, 2, 3};
    account.isFavorite = true;
    account.path = Text(u"/usr/bin/app");
    account.pathApplyType = PathApplyType::Folder;
    account.windowId = Text(u"window");
    account.hardwareId = Text(u"hardware");
    account.deviceName = Text(u"device");
    account.osType = OSType::Type::from_value(5);
    return account;
}

LoginEntity FullLogin() {
    LoginEntity login;
    login.guid = Guid(5);
    login.login = Text(u"user");
    login.password = Text(u"secret");
    login.comment = Text(u"note");
    login.exprationDate = 130000000000000000;
    return login;
}

Identity FullIdentity() {
    Identity identity;
    identity.guid = Guid(6);
    identity.name = Text(u"identity");
    identity.isActive = true;
    DataSectionEntity& data = identity.data.emplace();
    data.guid = Guid(7);
    data.identityGuid = identity.guid;
    data.person.firstName = Text(u"first");
    data.person.middleName = oxa::string16_t();  // present but empty
    data.person.gender = Gender::Type::from_value(2);
    data.person.birthDate = 125000000000000000;
    data.contact.hideEMail = false;
    data.contact.receiveNews = true;
    data.contact.country = Country::Type::from_value(269);
    data.contact.timezone = TimeZone::Utc;
    data.internet.securityAnswer = Text(u"answer");
    data.business.bankAccount = Text(u"bank");
    data.finance.currency = Currency::Type::from_value(167);
    BankAccountSectionEntity bank;
    bank.guid = Guid(8);
    bank.identityGuid = identity.guid;
    bank.name = Text(u"bank account");
    bank.accountType = BankAccountType::Type::from_value(3);
    bank.bankAdress = Text(u"street");
    identity.bankAccounts.push_back(bank);
    identity.bankAccounts.push_back(BankAccountSectionEntity());
    CreditCardSectionEntity card;
    card.guid = Guid(9);
    card.name = Text(u"card");
    card.expDate = 0;
    card.colour = CreditCardColor::None;
    card.pin = Text(u"1234");
    identity.creditCards.push_back(card);
    return identity;
}

Selection FullSelection() {
    Selection selection;
    SecureMemoEntity memo;
    memo.guid = Guid(10);
    memo.name = Text(u"memo");
    memo.content = Text(u"content");
    selection.memos.push_back(memo);
    SecureMemoGroupEntity memoGroup;
    memoGroup.name = Text(u"memo group");
    selection.memoGroups.push_back(memoGroup);
    selection.webAccounts.push_back(FullWebAccount());
    selection.webAccounts.push_back(WebAccountEntity());
    selection.appAccounts.push_back(FullAppAccount());
    WebAccountGroupEntity webGroup;
    webGroup.guid = Guid(11);
    selection.webAccountGroups.push_back(webGroup);
    AppAccountGroupEntity appGroup;
    appGroup.name = Text(u"app group");
    selection.appAccountGroups.push_back(appGroup);
    selection.logins.push_back(FullLogin());
    selection.identities.push_back(FullIdentity());
    return selection;
}

FieldValidationResult Finding(std::uint32_t result, std::uint32_t seed) {
    FieldValidationResult finding;
    finding.validationResult = entity_validation_result::Type::from_value(result);
    finding.policy.minLength = seed;
    finding.policy.maxLength = seed + 100;
    finding.policy.fieldFormat = field_format::Type::from_value(seed % 6);
    finding.policy.fieldUniqueness = seed % 2;
    return finding;
}

TEST(EntityValues, DefaultsAreEmpty) {
    const AppAccountEntity app;
    EXPECT_EQ(app.guid, oxa::guid_t{});
    EXPECT_TRUE(app.name.empty());
    EXPECT_TRUE(app.comment.empty());
    EXPECT_EQ(app.defaultLogin, oxa::guid_t{});
    EXPECT_TRUE(app.icon.empty());
    EXPECT_FALSE(app.isAutoactivation || app.isFavorite || app.isActive);
    EXPECT_EQ(app.parentGroupGuid, oxa::guid_t{});
    EXPECT_EQ(app.pathApplyType.value(), 0u);
    EXPECT_EQ(app.osType.value(), 0u);
    EXPECT_EQ(WebAccountEntity().urlApplyType.value(), 0u);
    EXPECT_EQ(LoginEntity().exprationDate, 0);

    const Identity identity;
    EXPECT_TRUE(identity.name.empty());
    EXPECT_FALSE(identity.isActive);
    EXPECT_FALSE(identity.data.has_value());
    EXPECT_TRUE(identity.bankAccounts.empty());
    EXPECT_TRUE(identity.creditCards.empty());
    const DataSectionEntity data;
    EXPECT_FALSE(data.person.title.has_value() || data.person.gender.has_value() || data.person.birthDate.has_value());
    EXPECT_FALSE(data.contact.hideEMail.has_value() || data.contact.timezone.has_value());
    EXPECT_FALSE(data.internet.securityAnswer.has_value() || data.business.companyName.has_value());
    EXPECT_FALSE(data.finance.paymentMethod.has_value() || data.finance.currency.has_value());
    EXPECT_FALSE(CreditCardSectionEntity().colour.has_value());

    const FieldPolicy policy;
    EXPECT_EQ(policy.minLength, 0u);
    EXPECT_EQ(policy.maxLength, 0u);
    EXPECT_EQ(policy.fieldFormat.value(), 0u);
    EXPECT_EQ(policy.fieldUniqueness, 0u);
    EXPECT_EQ(FieldValidationResult().validationResult.value(), 0u);
}

// A copy owns buffers of its own from the source's allocator; dropping it leaves the source
// whole and gives every block back.
TEST(EntityValues, CopiesOwnTheirBuffers) {
    oxa::test::CountingAllocator allocator;
    {
        Selection source;
        source.webAccounts = oxa::types::vector_t<WebAccountEntity>(&allocator);
        WebAccountEntity account;
        account.name = oxa::string16_t(u"a name that does not fit the inline buffer", &allocator);
        account.icon = oxa::types::byte_vector_t(&allocator);
        account.icon.push_back(7);
        source.webAccounts.push_back(account);
        Selection filled = FullSelection();
        source.identities = filled.identities;
        source.logins = filled.logins;
        const int before = allocator.live.load();
        {
            Selection copy(source);
            EXPECT_GT(allocator.live.load(), before);
            ASSERT_EQ(copy.webAccounts.size(), 1u);
            EXPECT_NE(copy.webAccounts[0].name.data(), source.webAccounts[0].name.data());
            EXPECT_EQ(copy.webAccounts[0].name.get_allocator(), &allocator);
            EXPECT_EQ(copy.identities[0].creditCards[0].pin->view(), filled.identities[0].creditCards[0].pin->view());
            Selection assigned;
            assigned = copy;
            EXPECT_EQ(assigned.logins[0].password.view(), filled.logins[0].password.view());
        }
        EXPECT_EQ(allocator.live.load(), before);
        EXPECT_EQ(source.webAccounts[0].name.view(), u"a name that does not fit the inline buffer");
        EXPECT_EQ(source.webAccounts[0].icon.size(), 1u);
    }
    EXPECT_EQ(allocator.live.load(), 0);
}

// ---- descriptors ----

struct Field {
    std::uint32_t type;
    std::string name;
    std::uint32_t flags;
    bool operator==(const Field&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Field& f) {
    return out << "{0x" << std::hex << f.type << ", " << f.name << ", 0x" << f.flags << std::dec << "}";
}

std::vector<Field> FieldsOf(const SerObjDescriptor* d) {
    std::vector<Field> out;
    for (const oxa::SerFieldDescriptor* f = d->fields; !f->IsEnd(); ++f)
        out.push_back({f->type, f->name ? f->name : "<base>", f->flags});
    return out;
}

Field G(const char* name) { return {15, name, 0x4000}; }
Field T(const char* name) { return {64, name, 0}; }
Field B(const char* name) { return {38, name, 0}; }
Field I(const char* name) { return {18, name, 0}; }
Field D(const char* name) { return {39, name, 0}; }
Field OT(const char* name) { return {64, name, 37}; }
Field OI(const char* name) { return {18, name, 37}; }
Field OB(const char* name) { return {38, name, 37}; }
Field OD(const char* name) { return {39, name, 37}; }
Field S(std::uint32_t id, const char* name) { return {id, name, 0x20010000}; }
Field Base(std::uint32_t id) { return {id, "<base>", 0x20040080}; }
Field V(std::uint32_t id, const char* name) { return {id, name, 0x12000}; }
Field R(const char* name) { return S(0x2bbedf76, name); }

std::vector<Field> Results(std::initializer_list<const char*> names) {
    std::vector<Field> fields;
    for (const char* name : names) fields.push_back(R(name));
    return fields;
}

TEST(EntityDescriptors, IdsNamesAndFieldTablesInRegistrationOrder) {
    struct Case {
        const SerObjDescriptor* descriptor;
        std::uint32_t serId;
        const char* name;
        std::vector<Field> fields;
    };
    const std::vector<Field> person = {OT("title"),  OT("firstName"),     OT("lastName"),
                                       OT("middleName"), OI("gender"), OI("language"),
                                       OI("maritalStatus"), OD("birthDate"), OT("birthPlace")};
    const std::vector<Case> cases = {
        {GetSerDescriptor<FieldValidationResult>(), 0x2bbedf76, "FieldValidationResult",
         {I("validationResult"), S(0xe6fd1d65, "policy")}},
        {GetSerDescriptor<GroupValidationResult>(), 0xa93c8d86, "GroupValidationResult", Results({"name"})},
        {GetSerDescriptor<SecureMemoValidationResult>(), 0x826ce056, "SecureMemoValidationResult",
         Results({"name", "content"})},
        {GetSerDescriptor<AccountValidationResult>(), 0x5cce999a, "AccountValidationResult",
         Results({"name", "comment", "icon"})},
        {GetSerDescriptor<WebAccountValidationResult>(), 0xe9d95e27, "WebAccountValidationResult",
         {Base(0x5cce999a), R("url")}},
        {GetSerDescriptor<AppAccountValidationResult>(), 0xdc249647, "AppAccountValidationResult",
         {Base(0x5cce999a), R("path"), R("windowId"), R("hardwareId"), R("deviceName")}},
        {GetSerDescriptor<LoginValidationResult>(), 0xccc9f2e7, "LoginValidationResult",
         Results({"userName", "password", "comment"})},
        {GetSerDescriptor<IdentityValidationResult>(), 0x2f124a70, "IdentityValidationResult", Results({"name"})},
        {GetSerDescriptor<PersonValidationResult>(), 0x97597240, "PersonValidationResult",
         Results({"title", "firstName", "lastName", "middleName", "gender", "language", "maritalStatus", "birthDate",
                  "birthPlace"})},
        {GetSerDescriptor<ContactValidationResult>(), 0x275eb87e, "ContactValidationResult",
         Results({"mobilePhone", "homePhone", "faxNumber", "eMail", "hideEMail", "receiveNews", "country", "state",
                  "city", "zip", "address1", "address2", "website", "timezone"})},
        {GetSerDescriptor<InternetValidationResult>(), 0x3f5c20de, "InternetValidationResult",
         Results({"favoriteLogin", "yahooId", "msnId", "aolName", "skypeName", "icqName", "securityQuestion",
                  "securityAnswer"})},
        {GetSerDescriptor<BusinessValidationResult>(), 0x09f9eba6, "BusinessValidationResult",
         Results({"companyName", "department", "jobTitle", "workPhone", "companyWeb", "vatNumber", "companyId",
                  "bankAccount"})},
        {GetSerDescriptor<FinanceValidationResult>(), 0xd6a41673, "FinanceValidationResult",
         Results({"paymentMethod", "currency"})},
        {GetSerDescriptor<DataSectionValidationResult>(), 0x7b5c5dab, "DataSectionValidationResult",
         {S(0x97597240, "person"), S(0x275eb87e, "contact"), S(0x3f5c20de, "internet"), S(0x09f9eba6, "business"),
          S(0xd6a41673, "finance")}},
        {GetSerDescriptor<BankAccountSectionValidationResult>(), 0x3e711704, "BankAccountSectionValidationResult",
         Results({"name", "bankName", "accountNumber", "accountType", "swift", "routingNumber", "accountOwner",
                  "pinCode", "bankPhone", "bankAdress", "bankBranch"})},
        {GetSerDescriptor<CreditCardSectionValidationResult>(), 0xe79c1374, "CreditCardSectionValidationResult",
         Results({"name", "cardType", "cardNumber", "expDate", "validationCode", "pin", "cardHolderName",
                  "issuingBank", "validFrom", "customerServicePhone", "internationalServicePhone", "colour"})},
        {GetSerDescriptor<SecureMemoEntity>(), 0xc48400f5, "SecureMemoEntity",
         {G("guid"), T("name"), T("content"), G("parentGroupGuid")}},
        {GetSerDescriptor<SecureMemoGroupEntity>(), 0x0f0731ae, "SecureMemoGroupEntity", {G("guid"), T("name")}},
        {GetSerDescriptor<AccountEntity>(), 0x277d6585, "AccountEntity",
         {G("guid"), T("name"), T("comment"), G("defaultLogin"), {15, "icon", 0x2000}, B("isAutoactivation"),
          B("isFavorite"), B("isActive"), G("parentGroupGuid")}},
        {GetSerDescriptor<WebAccountEntity>(), 0x394c1f26, "WebAccountEntity",
         {Base(0x277d6585), T("url"), I("urlApplyType")}},
        {GetSerDescriptor<AppAccountEntity>(), 0x7cc39159, "AppAccountEntity",
         {Base(0x277d6585), T("path"), I("pathApplyType"), T("windowId"), T("hardwareId"), T("deviceName"),
          I("osType")}},
        {GetSerDescriptor<WebAccountGroupEntity>(), 0xf7862be6, "WebAccountGroupEntity", {G("guid"), T("name")}},
        {GetSerDescriptor<AppAccountGroupEntity>(), 0xe6e57a0d, "AppAccountGroupEntity", {G("guid"), T("name")}},
        {GetSerDescriptor<LoginEntity>(), 0x13670f92, "LoginEntity",
         {G("guid"), T("login"), T("password"), T("comment"), D("exprationDate")}},
        {GetSerDescriptor<Person>(), 0x1c890262, "Person", person},
        {GetSerDescriptor<Contact>(), 0x56906796, "Contact",
         {OT("mobilePhone"), OT("homePhone"), OT("faxNumber"), OT("eMail"), OB("hideEMail"), OB("receiveNews"),
          OI("country"), OT("state"), OT("city"), OT("zip"), OT("address1"), OT("address2"), OT("website"),
          OI("timezone")}},
        {GetSerDescriptor<Internet>(), 0x4d873c3f, "Internet",
         {OT("favoriteLogin"), OT("yahooId"), OT("msnId"), OT("aolName"), OT("skypeName"), OT("icqName"),
          OT("securityQuestion"), OT("securityAnswer")}},
        {GetSerDescriptor<Business>(), 0x39a71256, "Business",
         {OT("companyName"), OT("department"), OT("jobTitle"), OT("workPhone"), OT("companyWeb"), OT("vatNumber"),
          OT("companyId"), OT("bankAccount")}},
        {GetSerDescriptor<Finance>(), 0xd4da6b4e, "Finance", {OI("paymentMethod"), OI("currency")}},
        {GetSerDescriptor<IdentityEntity>(), 0xa6cf3cba, "IdentityEntity", {G("guid"), T("name"), B("isActive")}},
        {GetSerDescriptor<Identity>(), 0x5be195aa, "Identity",
         {Base(0xa6cf3cba), {0xd36775f2, "data", 37}, V(0x8873ed0e, "bankAccounts"), V(0xae5917cc, "creditCards")}},
        {GetSerDescriptor<DataSectionEntity>(), 0xd36775f2, "DataSectionEntity",
         {G("guid"), G("identityGuid"), S(0x1c890262, "person"), S(0x56906796, "contact"), S(0x4d873c3f, "internet"),
          S(0x39a71256, "business"), S(0xd4da6b4e, "finance")}},
        {GetSerDescriptor<BankAccountSectionEntity>(), 0x8873ed0e, "BankAccountSectionEntity",
         {G("guid"), G("identityGuid"), T("name"), OT("bankName"), OT("accountNumber"), OI("accountType"),
          OT("swift"), OT("routingNumber"), OT("accountOwner"), OT("pinCode"), OT("bankPhone"), OT("bankAdress"),
          OT("bankBranch")}},
        {GetSerDescriptor<CreditCardSectionEntity>(), 0xae5917cc, "CreditCardSectionEntity",
         {G("guid"), G("identityGuid"), T("name"), OI("cardType"), OT("cardNumber"), OD("expDate"),
          OT("validationCode"), OT("pin"), OT("cardHolderName"), OT("issuingBank"), OD("validFrom"),
          OT("customerServicePhone"), OT("internationalServicePhone"), OI("colour")}},
        {GetSerDescriptor<Selection>(), 0x39532fdb, "Selection",
         {V(0xc48400f5, "memos"), V(0x0f0731ae, "memoGroups"), V(0x394c1f26, "webAccounts"),
          V(0x7cc39159, "appAccounts"), V(0xf7862be6, "webAccountGroups"), V(0xe6e57a0d, "appAccountGroups"),
          V(0x13670f92, "logins"), V(0x5be195aa, "identities")}},
        {GetSerDescriptor<FieldPolicy>(), 0xe6fd1d65, "FieldPolicy",
         {I("minLength"), I("maxLength"), I("fieldFormat"), I("fieldUniqueness")}},
    };
    const SerObjDescriptor* const* registered = EntityDescriptors();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registered[i], c.descriptor);
        EXPECT_EQ(c.descriptor->serId, c.serId);
        EXPECT_STREQ(c.descriptor->name, c.name);
        EXPECT_EQ(FieldsOf(c.descriptor), c.fields);
        // Optionals carry their inner kind in the type description: a scalar or text, or
        // (the identity's data section) a structure.
        for (const oxa::SerFieldDescriptor* f = c.descriptor->fields; !f->IsEnd(); ++f) {
            if (f->flags != 37) continue;
            ASSERT_NE(f->TypeDescriptor(), nullptr) << f->name;
            EXPECT_EQ(f->TypeDescriptor()->flags, f->type == 0xd36775f2 ? 0x22010000u : 0x22000000u) << f->name;
        }
    }
    EXPECT_EQ(registered[cases.size()], nullptr);
}

// ---- round trips found by serialization id ----

class EntityStreams : public ::testing::Test {
protected:
    void SetUp() override {
        registry = Make<oxa::IMetaInfoProvider>(oxa::kClsidMetaInfoRegistry);
        ASSERT_TRUE(registry);
        locator.services.emplace_back(oxa::iid_of<oxa::IMetaInfoProvider>, registry.get());
        for (const SerObjDescriptor* const* d = EntityDescriptors(); *d; ++d)
            ASSERT_EQ(registry->RegisterMetaInfo(*d), oxa::sOk) << (*d)->name;
        binary = Make<oxa::IBinarySerializer>(oxa::kClsidBinarySerializer);
        storage = Make<oxa::IStorageSerializer>(oxa::kClsidStorageSerializer);
        json = Make<oxa::IJsonStorageFactory>(oxa::kClsidJsonStorageFactory);
        ASSERT_TRUE(binary && storage && json);
    }
    void TearDown() override {
        json.reset();
        storage.reset();
        binary.reset();
        locator.services.clear();
        registry.reset();
    }

    template <class I>
    oxa::objptr_t<I> Make(oxa::clsid_t clsid) {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(oxa::services::GetModuleObjectFactory(&locator, clsid, factory.receive_typed()), oxa::sOk);
        oxa::objptr_t<I> object;
        if (factory) {
            EXPECT_EQ(factory->CreateInstance(&locator, oxa::iid_of<I>, object.receive()), oxa::sOk);
        }
        return object;
    }

    std::vector<std::uint8_t> Binary(const void* object, const SerObjDescriptor* d) {
        return oxa::test::ToBinary(binary.get(), &locator.allocator, object, d);
    }
    // A new value read from bytes whose type the serializer finds by its id.
    oxa::anydescrptr_holder_t FromBinary(const std::vector<std::uint8_t>& bytes) {
        return oxa::test::FromBinary(binary.get(), bytes);
    }
    oxa::string8_t Json(const void* object, const SerObjDescriptor* d) {
        oxa::string8_t text;
        oxa::objptr_t<oxa::IIO> io;
        EXPECT_EQ(oxa::memory_io::CreateMemoryIO(nullptr, text, io.receive_typed()), oxa::sOk);
        oxa::objptr_t<oxa::IStorage> root;
        EXPECT_EQ(json->CreateJsonStorage(io.get(), nullptr, root.receive_typed()), oxa::sOk);
        EXPECT_EQ(storage->Serialize(root.get(), object, d), oxa::sOk);
        EXPECT_EQ(root->Flush(), oxa::sOk);
        return text;
    }
    // A new value read from a JSON document whose type the serializer finds by its id.
    oxa::anydescrptr_t FromJson(const oxa::string8_t& text) {
        oxa::objptr_t<oxa::IIO> io;
        EXPECT_EQ(oxa::memory_io::CreateMemoryIOStorageReadOnly(nullptr, text.data(), text.size(), io.receive_typed()),
                  oxa::sOk);
        oxa::objptr_t<oxa::IStorage> root;
        EXPECT_EQ(json->OpenJsonStorage(io.get(), true, nullptr, root.receive_typed()), oxa::sOk);
        oxa::anydescrptr_t value;
        EXPECT_EQ(storage->Deserialize(&value, root.get()), oxa::sOk);
        return value;
    }

    oxa::test::ServiceLocator locator;
    oxa::objptr_t<oxa::IMetaInfoProvider> registry;
    oxa::objptr_t<oxa::IBinarySerializer> binary;
    oxa::objptr_t<oxa::IStorageSerializer> storage;
    oxa::objptr_t<oxa::IJsonStorageFactory> json;
};

// Each value comes back as the type its id names, and writes the same bytes again: every
// field survived both serializers.
TEST_F(EntityStreams, ValuesComeBackWholeByTheirIds) {
    const WebAccountEntity web = FullWebAccount();
    const AppAccountEntity app = FullAppAccount();
    const LoginEntity login = FullLogin();
    const Identity identity = FullIdentity();
    const Selection selection = FullSelection();
    const Selection emptySelection;
    DataSectionValidationResult dataResult;
    dataResult.person.birthDate = Finding(3, 7);
    dataResult.finance.currency = Finding(5, 11);
    WebAccountValidationResult webResult;
    webResult.name = Finding(2, 1);
    webResult.url = Finding(4, 2);
    LoginValidationResult loginResult;
    loginResult.userName = Finding(1, 3);
    struct Case {
        const char* name;
        const void* value;
        const SerObjDescriptor* descriptor;
    };
    const Case cases[] = {
        {"web account", &web, GetSerDescriptor<WebAccountEntity>()},
        {"app account", &app, GetSerDescriptor<AppAccountEntity>()},
        {"login", &login, GetSerDescriptor<LoginEntity>()},
        {"identity", &identity, GetSerDescriptor<Identity>()},
        {"selection", &selection, GetSerDescriptor<Selection>()},
        {"empty selection", &emptySelection, GetSerDescriptor<Selection>()},
        {"data section result", &dataResult, GetSerDescriptor<DataSectionValidationResult>()},
        {"web account result", &webResult, GetSerDescriptor<WebAccountValidationResult>()},
        {"login result", &loginResult, GetSerDescriptor<LoginValidationResult>()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = Binary(c.value, c.descriptor);
        const oxa::anydescrptr_holder_t fromBinary = FromBinary(bytes);
        ASSERT_EQ(fromBinary.descriptor(), c.descriptor);
        EXPECT_EQ(Binary(fromBinary.object(), c.descriptor), bytes);

        const oxa::anydescrptr_t fromJson = FromJson(Json(c.value, c.descriptor));
        ASSERT_EQ(fromJson.descriptor(), c.descriptor);
        EXPECT_EQ(Binary(fromJson.object(), c.descriptor), bytes);
    }
}

TEST_F(EntityStreams, SpotChecksOfWhatCameBack) {
    const Selection source = FullSelection();
    const oxa::anydescrptr_t read = FromJson(Json(&source, GetSerDescriptor<Selection>()));
    ASSERT_EQ(read.descriptor(), GetSerDescriptor<Selection>());
    const auto& selection = *static_cast<const Selection*>(read.object());
    ASSERT_EQ(selection.webAccounts.size(), 2u);
    const WebAccountEntity& web = selection.webAccounts[0];
    EXPECT_EQ(web.guid, Guid(1));
    EXPECT_EQ(web.name.view(), Text(u"name").view());
    EXPECT_EQ(web.defaultLogin, Guid(2));
    EXPECT_EQ(std::vector<std::uint8_t>(web.icon.begin(), web.icon.end()),
              (std::vector<std::uint8_t>{0x89, 0x50, 0x4e, 0x47, 0x00, 0xff}));
    EXPECT_TRUE(web.isAutoactivation);
    EXPECT_FALSE(web.isFavorite);
    EXPECT_EQ(web.parentGroupGuid, Guid(3));
    EXPECT_EQ(web.urlApplyType.value(), 7u);
    ASSERT_EQ(selection.identities.size(), 1u);
    const Identity& identity = selection.identities[0];
    ASSERT_TRUE(identity.data.has_value());
    // Present-but-empty and absent texts stay apart.
    ASSERT_TRUE(identity.data->person.middleName.has_value());
    EXPECT_TRUE(identity.data->person.middleName->empty());
    EXPECT_FALSE(identity.data->person.title.has_value());
    ASSERT_TRUE(identity.data->contact.hideEMail.has_value());
    EXPECT_FALSE(*identity.data->contact.hideEMail);
    EXPECT_EQ(identity.data->contact.timezone->value(), 14u);
    EXPECT_EQ(identity.data->finance.currency->value(), 167u);
    ASSERT_EQ(identity.creditCards.size(), 1u);
    EXPECT_EQ(identity.creditCards[0].colour->value(), 0xFFFFFFFFu);
    ASSERT_TRUE(identity.creditCards[0].expDate.has_value());
    EXPECT_EQ(*identity.creditCards[0].expDate, 0);
    ASSERT_EQ(identity.bankAccounts.size(), 2u);
    EXPECT_EQ(identity.bankAccounts[0].bankAdress->view(), Text(u"street").view());
    EXPECT_FALSE(identity.bankAccounts[1].bankAdress.has_value());
    EXPECT_EQ(selection.logins[0].exprationDate, 130000000000000000);
    EXPECT_EQ(selection.appAccounts[0].osType.value(), 5u);
}

// The storage names are the descriptors' names, spellings included.
TEST_F(EntityStreams, StorageNamesKeepTheirSpellings) {
    const LoginEntity login = FullLogin();
    const std::string loginText(Json(&login, GetSerDescriptor<LoginEntity>()).view());
    EXPECT_NE(loginText.find("\"exprationDate\""), std::string::npos) << loginText;
    const WebAccountEntity web = FullWebAccount();
    const std::string webText(Json(&web, GetSerDescriptor<WebAccountEntity>()).view());
    EXPECT_NE(webText.find("\"isAutoactivation\""), std::string::npos) << webText;
    const Identity identity = FullIdentity();
    const std::string identityText(Json(&identity, GetSerDescriptor<Identity>()).view());
    EXPECT_NE(identityText.find("\"bankAdress\""), std::string::npos) << identityText;
    LoginValidationResult result;
    const std::string resultText(Json(&result, GetSerDescriptor<LoginValidationResult>()).view());
    EXPECT_NE(resultText.find("\"userName\""), std::string::npos) << resultText;
}

}  // namespace
