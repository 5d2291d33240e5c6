#include "bl/json_serializer.h"

#include "code_contracts/exceptions/require_violation_exception.h"
#include "code_contracts/pointer_contracts.h"
#include "oxa/memory_io.h"
#include "oxa/rtl/exception.h"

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

oxa::IServiceLocator* RequireLocator(oxa::IServiceLocator* serviceLocator) {
    return CODE_CONTRACTS_NOT_NULL(serviceLocator, code_contracts::RequireViolationException);
}

}  // namespace

JSONSerializer::JSONSerializer(oxa::IServiceLocator* serviceLocator)
    : m_metaInfoProvider(TakeService<oxa::IMetaInfoProvider>(RequireLocator(serviceLocator), __LINE__)),
      m_storageSerializer(TakeService<oxa::IStorageSerializer>(serviceLocator, __LINE__)),
      m_jsonStorageFactory(TakeService<oxa::IJsonStorageFactory>(serviceLocator, __LINE__)) {}

void JSONSerializer::Serialize(const void* structure, const oxa::SerObjDescriptor* descriptor,
                               oxa::string8_t& output) const {
    output.clear();
    oxa::objptr_t<oxa::IIO> stream;
    Check(oxa::memory_io::CreateMemoryIO(nullptr, output, stream.receive_typed()), __LINE__);
    oxa::objptr_t<oxa::IStorage> storage;
    Check(m_jsonStorageFactory->CreateJsonStorage(stream.get(), nullptr, storage.receive_typed()), __LINE__);
    Check(m_storageSerializer->Serialize(storage.get(), structure, descriptor), __LINE__);
    Check(storage->Flush(), __LINE__);
}

void JSONSerializer::Deserialize(const oxa::string8_t& input, void* structure,
                                 const oxa::SerObjDescriptor* descriptor) const {
    oxa::objptr_t<oxa::IIO> stream;
    Check(oxa::memory_io::CreateMemoryIOStorageReadOnly(nullptr, input.data(), input.size(),
                                                        stream.receive_typed()),
          __LINE__);
    oxa::objptr_t<oxa::IStorage> storage;
    Check(m_jsonStorageFactory->OpenJsonStorage(stream.get(), true, nullptr, storage.receive_typed()), __LINE__);
    void* target = structure;
    Check(m_storageSerializer->Deserialize(storage.get(), &target, &descriptor), __LINE__);
}

}  // namespace vlt::bl::helpers
