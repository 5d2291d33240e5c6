// Custom serializers of whole fields: a type whose content is not described field by
// field gives its record a FieldSerializer, which produces its binary form and its value
// in a storage node.
#pragma once

#include <cstdint>

#include "oxa/iservice_locator.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/vector.h"

namespace oxa {

class IStorage;

class FieldSerializer {
 public:
  // Stores the value into the node.
  virtual result_t SerializeToStorage(const void* value, IStorage* node) = 0;
  // The binary form; the vector's content is replaced.
  virtual result_t Serialize(const void* value, types::vector_t<std::uint8_t>* bytes) = 0;
  // Reads the value from the node into *target.
  virtual result_t DeserializeFromStorage(void* const* target, IStorage* node) = 0;
  // Reads the binary form from the start of data.
  virtual result_t Deserialize(void* const* target, const std::uint8_t* data, std::uint32_t length) = 0;

 protected:
  constexpr FieldSerializer() noexcept = default;
  ~FieldSerializer() = default;
};

// The read window of the second-generation binary read: it reads from cursor and moves
// cursor past what it consumed.
struct FieldSerializerRange {
  const std::uint8_t* cursor;
  const std::uint8_t* end;
};

class FieldSerializer2 : public FieldSerializer {
 public:
  // 2 for this generation; serializers call the operations below for 2 or more.
  virtual std::uint32_t GetVersion() = 0;
  virtual result_t SerializeToStorage(IServiceLocator* locator, const void* value, IStorage* node) = 0;
  virtual result_t Serialize(IServiceLocator* locator, const void* value, types::vector_t<std::uint8_t>* bytes) = 0;
  virtual result_t DeserializeFromStorage(IServiceLocator* locator, void* const* target, IStorage* node) = 0;
  virtual result_t Deserialize(IServiceLocator* locator, void* const* target, FieldSerializerRange* range) = 0;

  using FieldSerializer::Deserialize;
  using FieldSerializer::DeserializeFromStorage;
  using FieldSerializer::Serialize;
  using FieldSerializer::SerializeToStorage;

 protected:
  constexpr FieldSerializer2() noexcept = default;
  ~FieldSerializer2() = default;
};

}  // namespace oxa
