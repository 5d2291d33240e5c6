#include "bl/key_value_storage_manager.h"

#include <boost/make_shared.hpp>

#include "bl/check_result.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "code_contracts/pointer_contracts.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/text_conversion.h"

namespace vlt::bl::helpers {

namespace {

using code_contracts::RequireViolationException;

// The stored forms of a boolean, made once when the library is loaded.
const oxa::string16_t kTrueText(u"true");
const oxa::string16_t kFalseText(u"false");

oxa::objptr_t<IKeyValueStorage> TakeKeyValueStorage(oxa::IServiceLocator* serviceLocator) {
    CODE_CONTRACTS_NOT_NULL(serviceLocator, RequireViolationException);
    return VLT_BL_QUERY_SERVICE(IKeyValueStorage, serviceLocator);
}

}  // namespace

KeyValueStorageManager::KeyValueStorageManager(oxa::IServiceLocator* serviceLocator)
    : m_keyValueStorage(TakeKeyValueStorage(serviceLocator)),
      m_serializer(boost::make_shared<JSONSerializer>(serviceLocator)) {}

bool KeyValueStorageManager::TryWrite(const oxa::string8_t& key, const oxa::string16_t& value) {
    CODE_CONTRACTS_NOT_NULL(m_keyValueStorage, RequireViolationException);
    return m_keyValueStorage->SetValue(key, value) >= 0;
}

bool KeyValueStorageManager::TryRead(const oxa::string8_t& key, boost::optional<oxa::string16_t>& value) {
    CODE_CONTRACTS_NOT_NULL(m_keyValueStorage, RequireViolationException);
    oxa::string16_t text;
    if (m_keyValueStorage->GetValue(key, text) < 0) return false;
    value = std::move(text);
    return true;
}

bool KeyValueStorageManager::TryWrite(const oxa::string8_t& key, bool value) {
    return TryWrite(key, value ? kTrueText : kFalseText);
}

bool KeyValueStorageManager::TryRead(const oxa::string8_t& key, boost::optional<bool>& value) {
    boost::optional<oxa::string16_t> text;
    if (!TryRead(key, text)) return false;
    value.reset();
    if (text->empty()) return true;
    if (*text == kTrueText) {
        value = true;
        return true;
    }
    if (*text == kFalseText) {
        value = false;
        return true;
    }
    return false;
}

bool KeyValueStorageManager::TryWriteStructure(const oxa::string8_t& key, const void* structure,
                                               const oxa::SerObjDescriptor* descriptor) {
    CODE_CONTRACTS_NOT_NULL(m_keyValueStorage, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(m_serializer, RequireViolationException);
    oxa::string8_t json;
    try {
        m_serializer->Serialize(structure, descriptor, json);
    } catch (const oxa::ResultCodeException&) {
        return false;
    }
    oxa::string16_t text;
    if (oxa::text::ConvertEx<oxa::text::Utf8CharConverter, oxa::text::Utf16CharConverter>(json, text) < 0) {
        return false;
    }
    return m_keyValueStorage->SetValue(key, text) >= 0;
}

bool KeyValueStorageManager::TryReadStructureText(const oxa::string8_t& key, oxa::string16_t& text) {
    CODE_CONTRACTS_NOT_NULL(m_keyValueStorage, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(m_serializer, RequireViolationException);
    return m_keyValueStorage->GetValue(key, text) >= 0;
}

bool KeyValueStorageManager::TryParseStructure(const oxa::string16_t& text, void* structure,
                                               const oxa::SerObjDescriptor* descriptor) {
    oxa::string8_t json;
    if (oxa::text::ConvertEx<oxa::text::Utf16CharConverter, oxa::text::Utf8CharConverter>(text, json) < 0) {
        return false;
    }
    try {
        m_serializer->Deserialize(json, structure, descriptor);
        return true;
    } catch (const oxa::ResultCodeException&) {
        return false;
    }
}

}  // namespace vlt::bl::helpers
