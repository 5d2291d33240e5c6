#include "storage_serializer_error.h"

#include "oxa/rtl/result_code_text.h"

namespace oxa::services {

StorageSerializerError::StorageSerializerError(result_t result, IStorage* node, const SerObjDescriptor* descriptor,
                                               const SerFieldDescriptor* field, std::int32_t index)
    : m_result(result), m_node(node) {
  if (descriptor) {
    if (descriptor->name) m_context.objectName = descriptor->name;
    m_context.serId = descriptor->serId;
    m_context.size = descriptor->size;
  }
  if (field) {
    if (field->name) m_context.fieldName = field->name;
    m_context.field = *field;
    m_context.plainField = field->type < 0x1000;
  }
  m_context.index = index;
}

StorageSerializerError::~StorageSerializerError() {
  if (m_next) static_cast<IErrorInfo*>(m_next)->Release();
}

void StorageSerializerError::SetNext(StorageSerializerError* next) noexcept {
  if (next) static_cast<IErrorInfo*>(next)->AddRef();
  if (m_next) static_cast<IErrorInfo*>(m_next)->Release();
  m_next = next;
}

result_t StorageSerializerError::GetResult(std::int32_t* result) {
  if (!result) return eInvalidArgument;
  *result = m_result;
  return sOk;
}

result_t StorageSerializerError::GetDescription(string16_t* description) {
  if (!description) return eInvalidArgument;
  try {
    if (m_result == eStorageNodeNotFound)
      *description = u"Node not found";
    else if (m_result == eStorageValueNotFound)
      *description = u"Value not found";
    else if (m_result == eStorageInvalidValueType)
      *description = u"Invalid type of the value";
    else
      *description = detail::GetResultCodeText(m_result);
    return sOk;
  } catch (...) {
    return eOutOfMemory;
  }
}

result_t StorageSerializerError::GetStorage(IStorage** node) {
  if (!node) return eInvalidArgument;
  *node = m_node.get();
  if (*node) (*node)->AddRef();
  return sOk;
}

result_t StorageSerializerError::GetContext(StorageSerializerErrorContext* context) {
  if (!context) return eInvalidArgument;
  try {
    *context = m_context;
    return sOk;
  } catch (...) {
    return eOutOfMemory;
  }
}

result_t StorageSerializerError::GetNextError(IObject** next) {
  if (!next) return eInvalidArgument;
  if (!m_next) {
    *next = nullptr;
    return sFalse;
  }
  *next = static_cast<IErrorInfo*>(m_next);
  (*next)->AddRef();
  return sOk;
}

StorageErrorChain::~StorageErrorChain() {
  if (m_head) static_cast<IErrorInfo*>(m_head)->Release();
}

void StorageErrorChain::Append(result_t result, IStorage* node, const SerObjDescriptor* descriptor,
                               const SerFieldDescriptor* field, std::int32_t index) noexcept {
  Object<StorageSerializerError, SimpleObjectFactory>* error = nullptr;
  if (Object<StorageSerializerError, SimpleObjectFactory>::Create(nullptr, &error, result, node, descriptor, field,
                                                                   index) < 0)
    return;
  if (!m_head) {
    m_head = m_tail = error;  // the creation reference
    return;
  }
  m_tail->SetNext(error);
  static_cast<IErrorInfo*>(error)->Release();  // the chain holds it now
  m_tail = error;
}

void StorageErrorChain::HandOut(IObject** out) noexcept {
  if (!out) return;
  *out = m_head ? static_cast<IErrorInfo*>(m_head) : nullptr;
  if (*out) (*out)->AddRef();
}

}  // namespace oxa::services
