// The descriptor of a serializable structure and its per-type hook object.
//
// A descriptor is static data (never freed). Its hook object knows how to construct,
// create, destroy, assign and move values of the described type; described pointers and
// variants use it to copy and destroy objects whose type they do not know.
#pragma once

#include <cstdint>

#include "oxa/iallocator.h"

namespace oxa {

struct SerFieldDescriptor;

// Abstract hook object of one described type; slots in declaration order.
class SerObjDescriptorHelper {
 public:
  // place null: nothing. source non-null: copy-constructs from source into place; source
  // null: default-constructs in place.
  virtual void Construct(void* place, const void* source) const = 0;
  // Allocates through the allocator and constructs as Construct; null stays null.
  virtual void* Create(const void* source, IAllocator* allocator) const = 0;
  // Runs the destructor in place; does not free.
  virtual void Destroy(void* object) const = 0;
  virtual void Assign(const void* source, void* target) const = 0;
  // Moves source into target and returns 1, or returns 0 when the type cannot move.
  virtual int Move(void* source, void* target) const = 0;

 protected:
  ~SerObjDescriptorHelper() = default;
};

struct SerObjDescriptor {
  std::uint32_t serId;
  const char* name;
  std::uint32_t size;
  const SerFieldDescriptor* fields;
  const SerObjDescriptorHelper* helper;
};

}  // namespace oxa
