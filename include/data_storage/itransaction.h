// Transactions of a key-value store. They belong to the store's connection: between Begin
// and Commit or Rollback every operation on the store, from any thread, is part of it.
#pragma once

#include "oxa/rtl/iobject.h"

namespace data_storage {

class ITransaction : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x8d5109f6u);

  // 0x8000004b when a transaction is open already.
  virtual oxa::result_t Begin() = 0;
  // 0x8000004b when no transaction is open.
  virtual oxa::result_t Commit() = 0;
  virtual oxa::result_t Rollback() = 0;

 protected:
  ~ITransaction() = default;
};

}  // namespace data_storage
