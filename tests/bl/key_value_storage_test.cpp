// The vault's settings in key-value storage over the framework's own persistent storage in
// a file: values kept across a restart, replaced, empty and absent; failures of the
// storage reported as 0x8000004b; and the manager's texts, booleans and JSON structures
// with what it makes of texts it cannot read.
#include <gtest/gtest.h>

#include <string>

#include <boost/optional/optional_io.hpp>

#include "bl/key_value_storage_manager.h"
#include "code_contracts/exceptions/null_pointer_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "oxa/rtl/object.h"
#include "settings_test_support.h"

// A structure for the JSON form of the manager.
struct SettingsRecord {
    oxa::string16_t name;
    std::uint32_t count = 0;
    bool enabled = false;
    std::int64_t due = 0;
};
OXA_SER_DECLARE(SettingsRecord, 0x7e571a01u);
OXA_SER_DEFINE(SettingsRecord, "SettingsRecord", OXA_SER_FIELD(name), OXA_SER_FIELD(count), OXA_SER_FIELD(enabled),
               OXA_SER_FIELD(due));

namespace {

using vlt::bl::helpers::KeyValueStorageManager;
using vlt::bl::test::Key;
using vlt::bl::test::SettingsServices;

std::u16string Text(const oxa::string16_t& s) { return std::u16string(s.data(), s.size()); }

// The persistent storage of a service whose operations can be made to fail; everything
// else goes to the real storage.
class FailingStorage : public oxa::IPersistentStorage, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
public:
    using interfaces = oxa::interface_list<oxa::IPersistentStorage, oxa::facet<oxa::IStorage, oxa::IPersistentStorage>>;

    explicit FailingStorage(oxa::IPersistentStorage* inner) : m_inner(inner) {}

    oxa::result_t CreateNode(const char* name, IStorage** node) override {
        return failCreate ? failCreate : m_inner->CreateNode(name, node);
    }
    oxa::result_t DeleteNode(const char* name) override { return m_inner->DeleteNode(name); }
    oxa::result_t OpenNode(const char* name, IStorage** node) override { return m_inner->OpenNode(name, node); }
    oxa::result_t GetName(char* buffer, std::uint32_t* size) override { return m_inner->GetName(buffer, size); }
    oxa::result_t GetNodesCount(std::uint32_t* count) override { return m_inner->GetNodesCount(count); }
    oxa::result_t GetNodeName(std::uint32_t index, char* buffer, std::uint32_t* size) override {
        return m_inner->GetNodeName(index, buffer, size);
    }
    oxa::result_t OpenNodeByIndex(std::uint32_t index, IStorage** node) override {
        return m_inner->OpenNodeByIndex(index, node);
    }
    oxa::result_t GetValuesCount(std::uint32_t* count) override { return m_inner->GetValuesCount(count); }
    oxa::result_t GetValueName(std::uint32_t index, char* buffer, std::uint32_t* size) override {
        return m_inner->GetValueName(index, buffer, size);
    }
    oxa::result_t SetValue(const char* name, const oxa::types::variant_t* value,
                           oxa::IStoredValueFormatter* formatter) override {
        return m_inner->SetValue(name, value, formatter);
    }
    oxa::result_t GetValue(const char* name, oxa::types::variant_t* value,
                           oxa::IStoredValueFormatter* formatter) override {
        return m_inner->GetValue(name, value, formatter);
    }
    oxa::result_t GetValueByIndex(std::uint32_t index, oxa::types::variant_t* value,
                                  oxa::IStoredValueFormatter* formatter) override {
        return m_inner->GetValueByIndex(index, value, formatter);
    }
    oxa::result_t Flush() override { return failFlush ? failFlush : m_inner->Flush(); }

    oxa::result_t failCreate = 0;
    oxa::result_t failFlush = 0;

private:
    oxa::objptr_t<oxa::IPersistentStorage> m_inner;
};

class KeyValueStorageTest : public ::testing::Test {
protected:
    SettingsServices services;
};

TEST_F(KeyValueStorageTest, ValuesAreKeptAcrossARestartAndTheLastWriteOfAKeyWins) {
    struct Case {
        const char* key;
        std::u16string value;
    };
    const Case cases[] = {
        {"IncompleteChangingPasswordFlagKey", u"true"},
        {"plain", u"a value"},
        {"markup", u"<data a=\"1\">&amp; 'x'</data>"},
        {"unicode", u"\u00e9\u4e2d\U0001F511"},
        {"empty", u""},
    };
    for (const Case& c : cases) {
        const oxa::string16_t value(c.value.data(), static_cast<std::uint32_t>(c.value.size()));
        ASSERT_EQ(services.keyValueStorage->SetValue(Key(c.key), value), oxa::sOk) << c.key;
    }
    ASSERT_EQ(services.keyValueStorage->SetValue(Key("plain"), u"first"), oxa::sOk);
    ASSERT_EQ(services.keyValueStorage->SetValue(Key("plain"), u"second"), oxa::sOk);

    services.Restart();
    for (const Case& c : cases) {
        oxa::string16_t value(u"stale");
        ASSERT_EQ(services.keyValueStorage->GetValue(Key(c.key), value), oxa::sOk) << c.key;
        EXPECT_EQ(Text(value), std::string(c.key) == "plain" ? u"second" : c.value) << c.key;
    }
    // A key that was never written reads as empty text.
    oxa::string16_t value(u"stale");
    EXPECT_EQ(services.keyValueStorage->GetValue(Key("never written"), value), oxa::sOk);
    EXPECT_TRUE(value.empty());
    std::uint32_t nodes = 0;
    ASSERT_EQ(services.persistentStorage->GetNodesCount(&nodes), oxa::sOk);
    EXPECT_EQ(nodes, std::size(cases)) << "one node per key";
}

TEST_F(KeyValueStorageTest, AStorageThatFailsIsReportedAsAFailure) {
    oxa::objptr_t<oxa::Object<FailingStorage, oxa::SimpleObjectFactory>> failing;
    ASSERT_EQ((oxa::Object<FailingStorage, oxa::SimpleObjectFactory>::Create(nullptr, failing.receive_typed(),
                                                                             services.persistentStorage.get())),
              oxa::sOk);
    services.Put(oxa::iid_of<oxa::IPersistentStorage>, static_cast<oxa::IPersistentStorage*>(failing.get()));
    oxa::objptr_t<vlt::IKeyValueStorage> storage;
    oxa::objptr_t<oxa::IObjectFactory> factory;
    ASSERT_EQ(vlt::bl::GetModuleObjectFactory(&services.locator, 0x3d462017u, factory.receive_typed()), oxa::sOk);
    ASSERT_EQ(factory->CreateInstance(&services.locator, oxa::iid_of<vlt::IKeyValueStorage>, storage.receive()),
              oxa::sOk);
    ASSERT_EQ(storage->SetValue(Key("kept"), u"old"), oxa::sOk);

    failing->failFlush = oxa::eAccessDenied;
    EXPECT_EQ(storage->SetValue(Key("kept"), u"new"), oxa::eFail) << "the code of the step is not handed on";
    failing->failFlush = 0;
    failing->failCreate = oxa::eOutOfSpace;
    EXPECT_EQ(storage->SetValue(Key("lost"), u"new"), oxa::eFail);
    failing->failCreate = 0;

    // The value that the failed write did not replace is still there.
    oxa::string16_t value;
    ASSERT_EQ(storage->GetValue(Key("kept"), value), oxa::sOk);
    EXPECT_EQ(Text(value), u"new") << "written into the tree, only the commit failed";
}

TEST_F(KeyValueStorageTest, CreationNeedsThePersistentStorageAndTheSerializerOfTheLocator) {
    oxa::objptr_t<oxa::IObjectFactory> factory;
    ASSERT_EQ(vlt::bl::GetModuleObjectFactory(&services.locator, 0x3d462017u, factory.receive_typed()), oxa::sOk);
    for (const oxa::iid_t missing : {oxa::iid_of<oxa::IPersistentStorage>, oxa::iid_of<oxa::IStorageSerializer>}) {
        oxa::IObject* kept = nullptr;
        for (const auto& [iid, service] : services.locator.services) {
            if (iid == missing) kept = service;
        }
        services.Put(missing, nullptr);
        services.locator.tracer.Clear();
        oxa::IObject* object = reinterpret_cast<oxa::IObject*>(&object);
        EXPECT_EQ(factory->CreateInstance(&services.locator, oxa::iid_of<vlt::IKeyValueStorage>,
                                          reinterpret_cast<void**>(&object)),
                  oxa::eNoInterface);
        EXPECT_EQ(object, reinterpret_cast<oxa::IObject*>(&object)) << "no object";
        EXPECT_EQ(services.locator.tracer.Count("Exception during object construction: "), 1);
        services.Put(missing, kept);
    }
}

TEST_F(KeyValueStorageTest, TheManagerReadsBooleansOnlyFromTheirExactTexts) {
    KeyValueStorageManager manager(&services.locator);
    struct Case {
        std::u16string stored;  // "-" for a key that was never written
        bool result;
        boost::optional<bool> value;
    };
    const Case cases[] = {
        {u"true", true, true},     {u"false", true, false},  {u"", true, boost::none},
        {u"-", true, boost::none}, {u"True", false, boost::none}, {u"false ", false, boost::none},
        {u"1", false, boost::none},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored.begin(), c.stored.end()));
        const oxa::string8_t key = Key(("flag" + std::to_string(n++)).c_str());
        if (c.stored != u"-") {
            ASSERT_EQ(services.keyValueStorage->SetValue(
                          key, oxa::string16_t(c.stored.data(), static_cast<std::uint32_t>(c.stored.size()))),
                      oxa::sOk);
        }
        boost::optional<bool> value = true;
        EXPECT_EQ(manager.TryRead(key, value), c.result);
        EXPECT_EQ(value, c.value);
    }

    // Written flags are the exact texts, and survive a restart.
    ASSERT_TRUE(manager.TryWrite(Key("on"), true));
    ASSERT_TRUE(manager.TryWrite(Key("off"), false));
    services.Restart();
    oxa::string16_t text;
    ASSERT_EQ(services.keyValueStorage->GetValue(Key("on"), text), oxa::sOk);
    EXPECT_EQ(Text(text), u"true");
    ASSERT_EQ(services.keyValueStorage->GetValue(Key("off"), text), oxa::sOk);
    EXPECT_EQ(Text(text), u"false");
    KeyValueStorageManager next(&services.locator);
    boost::optional<bool> on, off;
    EXPECT_TRUE(next.TryRead(Key("on"), on));
    EXPECT_TRUE(next.TryRead(Key("off"), off));
    EXPECT_EQ(on, true);
    EXPECT_EQ(off, false);
}

TEST_F(KeyValueStorageTest, TheManagerAnswersFalseAndKeepsTheCallersValueWhenTheStorageFails) {
    vlt::bl::test::FailingKeyValueStorage broken;
    services.Put(oxa::iid_of<vlt::IKeyValueStorage>, &broken);
    {
        KeyValueStorageManager manager(&services.locator);
        EXPECT_FALSE(manager.TryWrite(Key("k"), oxa::string16_t(u"v")));
        EXPECT_FALSE(manager.TryWrite(Key("k"), true));
        boost::optional<oxa::string16_t> text = oxa::string16_t(u"kept");
        EXPECT_FALSE(manager.TryRead(Key("k"), text));
        EXPECT_EQ(Text(*text), u"kept");
        boost::optional<bool> flag = true;
        EXPECT_FALSE(manager.TryRead(Key("k"), flag));
        EXPECT_EQ(flag, true);
        SettingsRecord record;
        record.count = 9;
        boost::optional<SettingsRecord> structure = record;
        EXPECT_FALSE(manager.TryRead(Key("k"), structure));
        ASSERT_TRUE(structure);
        EXPECT_EQ(structure->count, 9u);
        EXPECT_FALSE(manager.TryWrite(Key("k"), record));
    }
    EXPECT_EQ(broken.refs.load(), 0);
    services.Put(oxa::iid_of<vlt::IKeyValueStorage>, services.keyValueStorage.get());

    // An absent key is an engaged empty text.
    KeyValueStorageManager manager(&services.locator);
    boost::optional<oxa::string16_t> text;
    EXPECT_TRUE(manager.TryRead(Key("absent"), text));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->empty());
}

TEST_F(KeyValueStorageTest, TheManagerKeepsStructuresAsJsonText) {
    SettingsRecord record;
    record.name = u"Name \"quoted\" \u00e9\U0001F511";
    record.count = 4000000000u;
    record.enabled = true;
    record.due = -116444736000000001;
    {
        KeyValueStorageManager manager(&services.locator);
        ASSERT_TRUE(manager.TryWrite(Key("record"), record));
    }
    services.Restart();
    oxa::string16_t stored;
    ASSERT_EQ(services.keyValueStorage->GetValue(Key("record"), stored), oxa::sOk);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored[0], u'{') << "a JSON object";

    KeyValueStorageManager manager(&services.locator);
    boost::optional<SettingsRecord> read;
    ASSERT_TRUE(manager.TryRead(Key("record"), read));
    ASSERT_TRUE(read);
    EXPECT_EQ(Text(read->name), Text(record.name));
    EXPECT_EQ(read->count, record.count);
    EXPECT_EQ(read->enabled, record.enabled);
    EXPECT_EQ(read->due, record.due);

    // Texts that are no JSON of the structure, and the empty text.
    ASSERT_EQ(services.keyValueStorage->SetValue(Key("garbage"), u"not json {"), oxa::sOk);
    read = record;
    EXPECT_FALSE(manager.TryRead(Key("garbage"), read));
    EXPECT_FALSE(read) << "reset once the storage answered";
    read = record;
    EXPECT_TRUE(manager.TryRead(Key("absent"), read));
    EXPECT_FALSE(read);
}

TEST_F(KeyValueStorageTest, TheManagerNeedsItsServices) {
    EXPECT_THROW(KeyValueStorageManager(nullptr),
                 code_contracts::NullPointerException<code_contracts::RequireViolationException>);
    services.Put(oxa::iid_of<oxa::IJsonStorageFactory>, nullptr);
    try {
        KeyValueStorageManager manager(&services.locator);
        ADD_FAILURE() << "made without a JSON storage factory";
    } catch (const oxa::CheckResultFailedException& e) {
        EXPECT_EQ(e.Code(), oxa::eNoInterface);
    }
    services.Put(oxa::iid_of<oxa::IJsonStorageFactory>, services.jsonStorageFactory.get());
    services.Put(oxa::iid_of<vlt::IKeyValueStorage>, nullptr);
    try {
        KeyValueStorageManager manager(&services.locator);
        ADD_FAILURE() << "made without the key-value storage";
    } catch (const oxa::CheckResultFailedException& e) {
        EXPECT_EQ(e.Code(), oxa::eNoInterface);
    }
}

}  // namespace
