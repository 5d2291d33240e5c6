// The error object of a failed storage serializer call: the node, object and field where
// the walk failed, chained to the next error of the same call.
#pragma once

#include <cstdint>

#include "oxa/ierror_info.h"
#include "oxa/istorage.h"
#include "oxa/istorage_serializer_error_context.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/ser_obj_descriptor.h"

namespace oxa::services {

class StorageSerializerError : public IErrorInfo,
                               public IStorageSerializerErrorContext,
                               public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IErrorInfo, IStorageSerializerErrorContext>;

  StorageSerializerError(result_t result, IStorage* node, const SerObjDescriptor* descriptor,
                         const SerFieldDescriptor* field, std::int32_t index);
  ~StorageSerializerError();

  // IErrorInfo: "Node not found", "Value not found", "Invalid type of the value", or the
  // framework's text of the code.
  result_t GetResult(std::int32_t* result) override;
  result_t GetDescription(string16_t* description) override;

  // IStorageSerializerErrorContext.
  result_t GetStorage(IStorage** node) override;
  result_t GetContext(StorageSerializerErrorContext* context) override;
  result_t GetNextError(IObject** next) override;

  // Takes one reference to next.
  void SetNext(StorageSerializerError* next) noexcept;

 private:
  result_t m_result;
  objptr_t<IStorage> m_node;
  StorageSerializerErrorContext m_context;
  StorageSerializerError* m_next = nullptr;  // one reference
};

// The errors of one call, in order of report; the first is handed to the caller.
class StorageErrorChain {
 public:
  StorageErrorChain() = default;
  ~StorageErrorChain();
  StorageErrorChain(const StorageErrorChain&) = delete;
  StorageErrorChain& operator=(const StorageErrorChain&) = delete;

  // Never fails the call: an error object that cannot be made is left out.
  void Append(result_t result, IStorage* node, const SerObjDescriptor* descriptor, const SerFieldDescriptor* field,
              std::int32_t index) noexcept;
  // Hands the first error to out (one reference), or null when there is none.
  void HandOut(IObject** out) noexcept;

 private:
  StorageSerializerError* m_head = nullptr;  // one reference
  StorageSerializerError* m_tail = nullptr;
};

}  // namespace oxa::services
