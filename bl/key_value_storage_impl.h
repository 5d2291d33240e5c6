// vlt::bl::helpers::KeyValueStorageImpl, the vault module's vlt::IKeyValueStorage: each key
// is a child node of the service's persistent storage holding one KeyValueData record
// (the value "data"). Nothing is kept in memory: every GetValue reads the storage and every
// SetValue commits it before it returns.
#pragma once

#include "bl/ikey_value_storage.h"
#include "oxa/ipersistent_storage.h"
#include "oxa/istorage_serializer.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/ser_descriptor_macros.h"

namespace vlt::bl::helpers {

// One stored value.
struct KeyValueData {
    oxa::string16_t data;
};

class KeyValueStorageImpl : public IKeyValueStorage, public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
public:
    static constexpr oxa::clsid_t kClsid = 0x3d462017u;
    using interfaces = oxa::interface_list<IKeyValueStorage>;
    using creation_policy = oxa::LocatorObjectFactory;

    // Takes the persistent storage and the storage serializer of the locator; a missing
    // one throws oxa::CheckResultFailedException with the locator's code.
    explicit KeyValueStorageImpl(oxa::IServiceLocator* locator);

    // Replaces the key's node by a new one holding value and commits the storage. The
    // node is not written atomically: a failure may leave it missing or half written.
    oxa::result_t SetValue(const oxa::string8_t& key, const oxa::string16_t& value) override;
    oxa::result_t GetValue(const oxa::string8_t& key, oxa::string16_t& value) override;

private:
    oxa::objptr_t<oxa::IPersistentStorage> m_persistentStorage;
    oxa::objptr_t<oxa::IStorageSerializer> m_storageSerializer;
};

}  // namespace vlt::bl::helpers

OXA_SER_DECLARE(vlt::bl::helpers::KeyValueData, 0x2fac4596u);
