// Walks the objects of a serializable data storage by position. The caller keeps the
// data storage referenced while it uses the enumerator.
#pragma once

#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace oxa {

class ISerializableDataStorageEnumerator : public IObject {
 public:
  OXA_INTERFACE_ID(0xa548c767u);

  // Back before the first object.
  virtual result_t Reset() = 0;
  // 0 when there is a current object, 1 when the enumeration is over.
  virtual result_t MoveNext() = 0;
  // 0x8000005e before the first MoveNext or past the end.
  virtual result_t GetCurrentName(string16_t* name) = 0;
  virtual result_t LoadCurrent(string16_t* name, anydescrptr_t* object) = 0;

 protected:
  ~ISerializableDataStorageEnumerator() = default;
};

}  // namespace oxa
