// A described pointer as the transport receives it: a record, the 32-bit type id that says
// which record it is, and an owner object that keeps the record alive.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa::transport {

// The type id of an empty described pointer.
inline constexpr std::uint32_t kNoTypeId = 0xffffffffu;

struct DescribedRef {
  // The record; null for none.
  const void* object = nullptr;
  // The serialization id of the record's structure (kNoTypeId for none).
  std::uint32_t typeId = kNoTypeId;
  // Keeps the record alive; may be null. The reference is the caller's: a reader takes
  // one of its own for as long as it reads the record.
  IObject* owner = nullptr;
};

// Holds the owner of a described pointer while its record is read.
class DescribedRefReader {
 public:
  explicit DescribedRefReader(const DescribedRef& ref) noexcept : m_owner(ref.owner) {
    if (m_owner) m_owner->AddRef();
  }
  ~DescribedRefReader() {
    if (m_owner) m_owner->Release();
  }
  DescribedRefReader(const DescribedRefReader&) = delete;
  DescribedRefReader& operator=(const DescribedRefReader&) = delete;

 private:
  IObject* m_owner;
};

}  // namespace oxa::transport
