// Maker of values-free adapters: an IStorage view of a tree that keeps every value as a
// child node holding the value as its own text, and list entries as "item" children.
#pragma once

#include "oxa/istorage.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

// oxa::ValuesFreeStorageAdapterFactoryImpl.
inline constexpr clsid_t kClsidValuesFreeStorageAdapterFactory = 0x51efb850u;

class IValuesFreeStorageAdapterFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0xcfd465f9u);

  // A new adapter over node (flags 0) with one reference.
  virtual result_t CreateValuesFreeStorageAdapter(IStorage* node, IStorage** out) = 0;

 protected:
  ~IValuesFreeStorageAdapterFactory() = default;
};

}  // namespace oxa
