// Weak references: a holder that does not keep its object alive and can ask for a strong
// reference while the object lives.
#pragma once

#include "oxa/rtl/iobject.h"

namespace oxa {

class IWeakReference : public IObject {
 public:
  OXA_INTERFACE_ID(0x093b54f2u);
  // While the object lives: the result of its QueryInterface for iid into out. After it
  // has died: null in out and 1 ("False"). A null out gives 0x80000046.
  virtual result_t Lock(iid_t iid, void** out) = 0;

 protected:
  ~IWeakReference() = default;
};

// The facet of an object that hands out its weak reference. It is queried with the same
// id as IWeakReference.
class IWeakReferenceSupport : public IObject {
 public:
  OXA_INTERFACE_ID(0x093b54f2u);
  // Stores the object's weak reference with one added reference; a null out gives
  // 0x80000046.
  virtual result_t GetWeakReference(IWeakReference** out) = 0;

 protected:
  ~IWeakReferenceSupport() = default;
};

}  // namespace oxa
