// The error object of a failed binary serializer call: where the walk failed, chained
// to the next error of the same call.
#pragma once

#include <cstdint>

#include "oxa/ibinary_serializer_error_context.h"
#include "oxa/ierror_info.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/ser_obj_descriptor.h"

namespace oxa::services {

class BinarySerializerError : public IErrorInfo,
                              public IBinarySerializerErrorContext,
                              public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IErrorInfo, IBinarySerializerErrorContext>;

  BinarySerializerError(const SerObjDescriptor* descriptor, const SerFieldDescriptor* field, std::int32_t index,
                        result_t result);
  ~BinarySerializerError();

  result_t GetResult(std::int32_t* result) override;
  result_t GetDescription(string16_t* description) override;
  result_t GetPosition(std::uint32_t* position) override;
  result_t GetContext(BinaryErrorContext* context) override;
  result_t GetNext(IBinarySerializerErrorContext** next) override;

  void SetPosition(std::uint32_t position) noexcept { m_position = position; }
  // Takes one reference to next.
  void SetNext(BinarySerializerError* next) noexcept;
  BinarySerializerError* Next() const noexcept { return m_next; }

 private:
  result_t m_result;
  std::uint32_t m_position = 0;
  string8_t m_typeName;
  string8_t m_fieldName;
  bool m_plainField = false;
  std::int32_t m_index;
  SerObjDescriptor m_descriptor{};
  SerFieldDescriptor m_field{};
  BinarySerializerError* m_next = nullptr;  // one reference
};

// The errors of one call, in order of report.
class BinaryErrorChain {
 public:
  BinaryErrorChain() = default;
  ~BinaryErrorChain();
  BinaryErrorChain(const BinaryErrorChain&) = delete;
  BinaryErrorChain& operator=(const BinaryErrorChain&) = delete;

  void Append(const SerObjDescriptor* descriptor, const SerFieldDescriptor* field, std::int32_t index,
              result_t result) noexcept;
  // Gives every error the position and hands the head to out (one reference).
  void HandOut(std::uint32_t position, IErrorInfo** out) noexcept;

 private:
  BinarySerializerError* m_head = nullptr;
  BinarySerializerError* m_tail = nullptr;
};

}  // namespace oxa::services
