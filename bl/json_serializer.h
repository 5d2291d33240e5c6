// vlt::bl::helpers::JSONSerializer: a described structure as JSON text and back, through the
// framework's JSON storage and storage serializer over memory streams.
#pragma once

#include "oxa/ijson_storage_factory.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/iservice_locator.h"
#include "oxa/istorage_serializer.h"
#include "oxa/rtl/ser_obj_descriptor.h"
#include "oxa/rtl/string.h"

namespace vlt::bl::helpers {

class JSONSerializer {
public:
    // Takes, in this order, the meta-information provider, the storage serializer and the
    // JSON storage factory of the locator; the first one missing throws
    // oxa::CheckResultFailedException with the locator's code. A null locator violates
    // the require contract "serviceLocator".
    explicit JSONSerializer(oxa::IServiceLocator* serviceLocator);

    // Writes structure as a JSON document into output (replacing its contents). A failing
    // step throws oxa::CheckResultFailedException with its code.
    void Serialize(const void* structure, const oxa::SerObjDescriptor* descriptor, oxa::string8_t& output) const;
    // Fills structure from the JSON document in input. A failing step, a document that is
    // no JSON among them, throws oxa::CheckResultFailedException with its code.
    void Deserialize(const oxa::string8_t& input, void* structure, const oxa::SerObjDescriptor* descriptor) const;

private:
    oxa::objptr_t<oxa::IMetaInfoProvider> m_metaInfoProvider;
    oxa::objptr_t<oxa::IStorageSerializer> m_storageSerializer;
    oxa::objptr_t<oxa::IJsonStorageFactory> m_jsonStorageFactory;
};

}  // namespace vlt::bl::helpers
