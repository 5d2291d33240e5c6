#include "bl/key_value_storage_impl.h"

#include "oxa/rtl/exception.h"

OXA_SER_DEFINE(vlt::bl::helpers::KeyValueData, "KeyValueData", OXA_SER_FIELD(data));

namespace vlt::bl::helpers {

namespace {

void Check(oxa::result_t result, int line) {
    if (result < 0) throw oxa::CheckResultFailedException(__FILE__, line, result);
}

template <class I>
oxa::objptr_t<I> TakeService(oxa::IServiceLocator* locator, int line) {
    oxa::objptr_t<I> service;
    Check(locator->GetInterface(oxa::iid_of<I>, 0, service.receive()), line);
    return service;
}

}  // namespace

KeyValueStorageImpl::KeyValueStorageImpl(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_persistentStorage(TakeService<oxa::IPersistentStorage>(locator, __LINE__)),
      m_storageSerializer(TakeService<oxa::IStorageSerializer>(locator, __LINE__)) {}

oxa::result_t KeyValueStorageImpl::SetValue(const oxa::string8_t& key, const oxa::string16_t& value) {
    try {
        const KeyValueData record{value};
        // A key written for the first time has no node to remove.
        (void)m_persistentStorage->DeleteNode(key.c_str());
        oxa::objptr_t<oxa::IStorage> node;
        Check(m_persistentStorage->CreateNode(key.c_str(), node.receive_typed()), __LINE__);
        Check(m_storageSerializer->Serialize(node.get(), &record, oxa::GetSerDescriptor<KeyValueData>()), __LINE__);
        node.reset();
        Check(m_persistentStorage->Flush(), __LINE__);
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
        Check(m_storageSerializer->Deserialize(node.get(), &target, &descriptor), __LINE__);
        value = record.data;
        return oxa::sOk;
    } catch (...) {
        value.clear();
        return oxa::eFail;
    }
}

}  // namespace vlt::bl::helpers
