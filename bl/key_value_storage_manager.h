// vlt::bl::helpers::KeyValueStorageManager: the vault's components read and write their
// persisted values through it. It finds vlt::IKeyValueStorage through a service locator and
// answers true or false instead of result codes, for texts, for booleans (stored as the
// texts "true" and "false") and for described structures (stored as JSON text).
//
// An absent key reads as an empty text: TryRead of it gives true with an engaged empty
// text, and the boolean and structure forms give true with no value. The manager takes
// no lock of its own.
#pragma once

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "bl/ikey_value_storage.h"
#include "bl/json_serializer.h"
#include "oxa/rtl/ser_obj_descriptor.h"

namespace vlt::bl::helpers {

class KeyValueStorageManager {
public:
    // Takes vlt::IKeyValueStorage from the locator (oxa::CheckResultFailedException with
    // the locator's code when it has none) and makes the JSON serializer over it. A null
    // locator violates the require contract "serviceLocator".
    explicit KeyValueStorageManager(oxa::IServiceLocator* serviceLocator);

    // Whether the text was stored.
    bool TryWrite(const oxa::string8_t& key, const oxa::string16_t& value);
    // On success stores the text in value (engaging it) and answers true; otherwise leaves
    // value as it was and answers false.
    bool TryRead(const oxa::string8_t& key, boost::optional<oxa::string16_t>& value);

    bool TryWrite(const oxa::string8_t& key, bool value);
    // value is reset first (once the storage answered). "true" and "false" exactly give the
    // flag; an empty text gives true and no value; any other text gives false and no value.
    bool TryRead(const oxa::string8_t& key, boost::optional<bool>& value);

    // A described structure as JSON text.
    template <class T>
        requires oxa::ser_described<T>
    bool TryWrite(const oxa::string8_t& key, const T& value) {
        return TryWriteStructure(key, &value, oxa::GetSerDescriptor<T>());
    }
    // value is reset first (once the storage answered); an empty text gives true and no
    // value; a text that is not the JSON of T gives false and no value.
    template <class T>
        requires oxa::ser_described<T>
    bool TryRead(const oxa::string8_t& key, boost::optional<T>& value) {
        oxa::string16_t text;
        if (!TryReadStructureText(key, text)) return false;
        value.reset();
        if (text.empty()) return true;
        T structure{};
        if (!TryParseStructure(text, &structure, oxa::GetSerDescriptor<T>())) return false;
        value = std::move(structure);
        return true;
    }

private:
    bool TryWriteStructure(const oxa::string8_t& key, const void* structure, const oxa::SerObjDescriptor* descriptor);
    bool TryReadStructureText(const oxa::string8_t& key, oxa::string16_t& text);
    bool TryParseStructure(const oxa::string16_t& text, void* structure, const oxa::SerObjDescriptor* descriptor);

    oxa::objptr_t<IKeyValueStorage> m_keyValueStorage;
    boost::shared_ptr<JSONSerializer> m_serializer;
};

}  // namespace vlt::bl::helpers
