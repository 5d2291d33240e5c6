// The services that the vault's settings and timers find in a process, for their tests:
// the framework's storage serializer, JSON and XML storage factories and descriptor registry
// made through the core services' class tables; the service's persistent storage in an XML
// file of a temporary folder; and the vault's key-value storage made through the vault
// module's class table. Restart drops the persistent storage and the key-value storage and
// opens both anew over the same file, as the next run of the agent would.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "bl/ikey_value_storage.h"
#include "bl/key_value_storage_impl.h"
#include "bl/module_class_table.h"
#include "oxa/iglobal_struct_meta_info_registry.h"
#include "oxa/ijson_storage_factory.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/ipersistent_storage.h"
#include "oxa/istorage_serializer.h"
#include "oxa/ixml_storage_factory.h"
#include "oxa/source/system/source/class_id_tables.h"
#include "oxa/system/file_persistent_storage.h"
#include "support/counted.h"
#include "support/service_locator.h"
#include "support/temp_folder.h"

namespace vlt::bl::test {

class SettingsServices {
public:
    SettingsServices() {
        metaInfoProvider = Make<oxa::IMetaInfoProvider>(oxa::kClsidMetaInfoRegistry);
        Put(oxa::iid_of<oxa::IMetaInfoProvider>, metaInfoProvider.get());
        storageSerializer = Make<oxa::IStorageSerializer>(oxa::kClsidStorageSerializer);
        Put(oxa::iid_of<oxa::IStorageSerializer>, storageSerializer.get());
        jsonStorageFactory = Make<oxa::IJsonStorageFactory>(oxa::kClsidJsonStorageFactory);
        Put(oxa::iid_of<oxa::IJsonStorageFactory>, jsonStorageFactory.get());
        xmlStorageFactory = Make<oxa::IXmlStorageFactory>(oxa::kClsidXmlStorageFactory);
        Start();
    }
    ~SettingsServices() {
        Stop();
        locator.services.clear();
    }

    // A new object of the core services' class clsid.
    template <class I>
    oxa::objptr_t<I> Make(oxa::clsid_t clsid) {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(oxa::services::GetModuleObjectFactory(&locator, clsid, factory.receive_typed()), oxa::sOk)
            << std::hex << clsid;
        oxa::objptr_t<I> object;
        if (factory) EXPECT_EQ(factory->CreateInstance(&locator, oxa::iid_of<I>, object.receive()), oxa::sOk);
        return object;
    }

    // Offers service under iid (replacing what was there; null withdraws it). The locator
    // holds no reference: the caller keeps the service alive.
    void Put(oxa::iid_t iid, oxa::IObject* service) {
        for (auto it = locator.services.begin(); it != locator.services.end(); ++it) {
            if (it->first == iid) {
                locator.services.erase(it);
                break;
            }
        }
        if (service) locator.services.emplace_back(iid, service);
    }

    void Start() {
        oxa::string16_t path;
        for (char c : file) path.push_back(static_cast<char16_t>(c));
        ASSERT_EQ(oxa::CreateFilePersistentStorage(xmlStorageFactory.get(), path, persistentStorage.receive_typed()),
                  oxa::sOk);
        Put(oxa::iid_of<oxa::IPersistentStorage>, persistentStorage.get());
        oxa::objptr_t<oxa::IObjectFactory> factory;
        ASSERT_EQ(GetModuleObjectFactory(&locator, helpers::KeyValueStorageImpl::kClsid, factory.receive_typed()),
                  oxa::sOk);
        ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<IKeyValueStorage>, keyValueStorage.receive()),
                  oxa::sOk);
        Put(oxa::iid_of<IKeyValueStorage>, keyValueStorage.get());
    }
    void Stop() {
        Put(oxa::iid_of<IKeyValueStorage>, nullptr);
        Put(oxa::iid_of<oxa::IPersistentStorage>, nullptr);
        keyValueStorage.reset();
        persistentStorage.reset();
    }
    void Restart() {
        Stop();
        Start();
    }

    oxa::test::ServiceLocator locator;
    oxa::test::TempFolder folder;
    std::string file = folder.File("vault_settings.xml");
    oxa::objptr_t<oxa::IStorageSerializer> storageSerializer;
    oxa::objptr_t<oxa::IJsonStorageFactory> jsonStorageFactory;
    oxa::objptr_t<oxa::IMetaInfoProvider> metaInfoProvider;
    oxa::objptr_t<oxa::IXmlStorageFactory> xmlStorageFactory;
    oxa::objptr_t<oxa::IPersistentStorage> persistentStorage;
    oxa::objptr_t<IKeyValueStorage> keyValueStorage;
};

inline oxa::string8_t Key(const char* text) { return oxa::string8_t(text); }

// A key-value storage whose every call fails, to stand in for the vault's.
class FailingKeyValueStorage : public oxa::test::Counted<IKeyValueStorage> {
public:
    oxa::result_t SetValue(const oxa::string8_t&, const oxa::string16_t&) override { return oxa::eFail; }
    oxa::result_t GetValue(const oxa::string8_t&, oxa::string16_t& value) override {
        value.clear();
        return oxa::eFail;
    }
};

}  // namespace vlt::bl::test
