#include "binary_serializer_error.h"

#include "oxa/rtl/result_code_text.h"
#include "oxa/rtl/text_conversion.h"

namespace oxa::services {

BinarySerializerError::BinarySerializerError(const SerObjDescriptor* descriptor, const SerFieldDescriptor* field,
                                             std::int32_t index, result_t result)
    : m_result(result), m_index(index) {
  if (descriptor) {
    m_descriptor = *descriptor;
    if (descriptor->name) m_typeName = descriptor->name;
  }
  if (field) {
    m_field = *field;
    if (field->name) m_fieldName = field->name;
    m_plainField = field->flags < 0x1000;
  }
}

BinarySerializerError::~BinarySerializerError() {
  if (m_next) static_cast<IErrorInfo*>(m_next)->Release();
}

void BinarySerializerError::SetNext(BinarySerializerError* next) noexcept {
  if (next) static_cast<IErrorInfo*>(next)->AddRef();
  if (m_next) static_cast<IErrorInfo*>(m_next)->Release();
  m_next = next;
}

result_t BinarySerializerError::GetResult(std::int32_t* result) {
  if (!result) return eInvalidArgument;
  *result = m_result;
  return sOk;
}

result_t BinarySerializerError::GetDescription(string16_t* description) {
  if (!description) return eInvalidArgument;
  try {
    if (m_result == eFail) {
      static const text::Utf16Literal kText(L"Serializer can't deserialize specified object with specified descriptor");
      *description = kText.c_str();
    } else if (m_result == eInvalidArgument) {
      static const text::Utf16Literal kText(L"Invalid descriptor or buffer pointer passed");
      *description = kText.c_str();
    } else {
      *description = detail::GetResultCodeText(m_result);
    }
    return sOk;
  } catch (...) {
    return eOutOfMemory;
  }
}

result_t BinarySerializerError::GetPosition(std::uint32_t* position) {
  if (!position) return eInvalidArgument;
  *position = m_position;
  return sOk;
}

result_t BinarySerializerError::GetContext(BinaryErrorContext* context) {
  if (!context) return eInvalidArgument;
  try {
    context->typeName = m_typeName;
    context->fieldName = m_fieldName;
    context->plainField = m_plainField;
    context->index = m_index;
    context->descriptor = m_descriptor;
    context->field = m_field;
    return sOk;
  } catch (...) {
    return eOutOfMemory;
  }
}

result_t BinarySerializerError::GetNext(IBinarySerializerErrorContext** next) {
  if (!next) return eInvalidArgument;
  if (!m_next) {
    *next = nullptr;
    return sFalse;
  }
  static_cast<IErrorInfo*>(m_next)->AddRef();
  *next = static_cast<IBinarySerializerErrorContext*>(m_next);
  return sOk;
}

BinaryErrorChain::~BinaryErrorChain() {
  if (m_head) static_cast<IErrorInfo*>(m_head)->Release();
}

void BinaryErrorChain::Append(const SerObjDescriptor* descriptor, const SerFieldDescriptor* field,
                              std::int32_t index, result_t result) noexcept {
  Object<BinarySerializerError, SimpleObjectFactory>* error = nullptr;
  if (Object<BinarySerializerError, SimpleObjectFactory>::Create(nullptr, &error, descriptor, field, index,
                                                                  result) < 0 ||
      !error)
    return;
  if (!m_head) {
    m_head = error;
  } else {
    m_tail->SetNext(error);
    error->Release();
  }
  m_tail = error;
}

void BinaryErrorChain::HandOut(std::uint32_t position, IErrorInfo** out) noexcept {
  for (BinarySerializerError* e = m_head; e; e = e->Next()) e->SetPosition(position);
  if (out) {
    *out = m_head;  // the chain's reference moves to the caller
    m_head = m_tail = nullptr;
  }
}

}  // namespace oxa::services
