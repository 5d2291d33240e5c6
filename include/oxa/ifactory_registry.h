// Registry of class factories by class id.
#pragma once

#include "oxa/iobject_factory.h"

namespace oxa {

class IFactoryRegistry : public IObject {
 public:
  OXA_INTERFACE_ID(0x0ff1d94du);

  // Keeps one reference to factory under clsid. A class id that is registered already
  // gives 0x80010105 and keeps the first factory.
  virtual result_t RegisterClassFactory(clsid_t clsid, IObjectFactory* factory) = 0;
  // Drops the factory of clsid; 0x8000004c when there is none.
  virtual result_t UnregisterClassFactory(clsid_t clsid) = 0;
  // Stores the factory of clsid with one reference in *out; 0x8000004c (out untouched)
  // when there is none.
  virtual result_t GetClassFactory(clsid_t clsid, IObjectFactory** out) = 0;

 protected:
  ~IFactoryRegistry() = default;
};

}  // namespace oxa
