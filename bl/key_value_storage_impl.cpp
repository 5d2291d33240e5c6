#include "bl/key_value_storage_impl.h"

#include "bl/check_result.h"

OXA_SER_DEFINE(vlt::bl::helpers::KeyValueData, "KeyValueData", OXA_SER_FIELD(data));

namespace vlt::bl::helpers {

KeyValueStorageImpl::KeyValueStorageImpl(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_persistentStorage(VLT_BL_QUERY_SERVICE(oxa::IPersistentStorage, locator)),
      m_storageSerializer(VLT_BL_QUERY_SERVICE(oxa::IStorageSerializer, locator)) {}

oxa::result_t KeyValueStorageImpl::SetValue(const oxa::string8_t& key, const oxa::string16_t& value) {
    try {
        const KeyValueData record{value};
        // A key written for the first time has no node to remove.
        (void)m_persistentStorage->DeleteNode(key.c_str());
        oxa::objptr_t<oxa::IStorage> node;
        VLT_BL_CHECK_RESULT(m_persistentStorage->CreateNode(key.c_str(), node.receive_typed()));
        VLT_BL_CHECK_RESULT(m_storageSerializer->Serialize(node.get(), &record, oxa::GetSerDescriptor<KeyValueData>()));
        node.reset();
        VLT_BL_CHECK_RESULT(m_persistentStorage->Flush());
        return oxa::sOk;
    } catch (...) {
        return oxa::eFail;
    }
}

oxa::result_t KeyValueStorageImpl::GetValue(const oxa::string8_t& key, oxa::string16_t& value) {
    try {
        value.clear();
        oxa::objptr_t<oxa::IStorage> node;
        if (m_persistentStorage->OpenNode(key.c_str(), node.receive_typed()) < 0) return oxa::sOk;
        KeyValueData record;
        void* target = &record;
        const oxa::SerObjDescriptor* descriptor = oxa::GetSerDescriptor<KeyValueData>();
        VLT_BL_CHECK_RESULT(m_storageSerializer->Deserialize(node.get(), &target, &descriptor));
        value = record.data;
        return oxa::sOk;
    } catch (...) {
        value.clear();
        return oxa::eFail;
    }
}

}  // namespace vlt::bl::helpers
