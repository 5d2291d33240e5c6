#include "bl/json_serializer.h"

#include "bl/check_result.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "code_contracts/pointer_contracts.h"
#include "oxa/memory_io.h"

namespace vlt::bl::helpers {

namespace {

oxa::IServiceLocator* RequireLocator(oxa::IServiceLocator* serviceLocator) {
    return CODE_CONTRACTS_NOT_NULL(serviceLocator, code_contracts::RequireViolationException);
}

}  // namespace

JSONSerializer::JSONSerializer(oxa::IServiceLocator* serviceLocator)
    : m_metaInfoProvider(VLT_BL_QUERY_SERVICE(oxa::IMetaInfoProvider, RequireLocator(serviceLocator))),
      m_storageSerializer(VLT_BL_QUERY_SERVICE(oxa::IStorageSerializer, serviceLocator)),
      m_jsonStorageFactory(VLT_BL_QUERY_SERVICE(oxa::IJsonStorageFactory, serviceLocator)) {}

void JSONSerializer::Serialize(const void* structure, const oxa::SerObjDescriptor* descriptor,
                               oxa::string8_t& output) const {
    output.clear();
    oxa::objptr_t<oxa::IIO> stream;
    VLT_BL_CHECK_RESULT(oxa::memory_io::CreateMemoryIO(nullptr, output, stream.receive_typed()));
    oxa::objptr_t<oxa::IStorage> storage;
    VLT_BL_CHECK_RESULT(m_jsonStorageFactory->CreateJsonStorage(stream.get(), nullptr, storage.receive_typed()));
    VLT_BL_CHECK_RESULT(m_storageSerializer->Serialize(storage.get(), structure, descriptor));
    VLT_BL_CHECK_RESULT(storage->Flush());
}

void JSONSerializer::Deserialize(const oxa::string8_t& input, void* structure,
                                 const oxa::SerObjDescriptor* descriptor) const {
    oxa::objptr_t<oxa::IIO> stream;
    VLT_BL_CHECK_RESULT(
        oxa::memory_io::CreateMemoryIOStorageReadOnly(nullptr, input.data(), input.size(), stream.receive_typed()));
    oxa::objptr_t<oxa::IStorage> storage;
    VLT_BL_CHECK_RESULT(m_jsonStorageFactory->OpenJsonStorage(stream.get(), true, nullptr, storage.receive_typed()));
    void* target = structure;
    VLT_BL_CHECK_RESULT(m_storageSerializer->Deserialize(storage.get(), &target, &descriptor));
}

}  // namespace vlt::bl::helpers
