// Management of key-value store files by full path.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace data_storage {

class IKeyValueStorageManager : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x1d1c5076u);

  // Removes the file and its "-wal" and "-shm" files; 0x8000004c when the file is absent.
  virtual oxa::result_t DeleteStorage(const oxa::string16_t& path) = 0;
  // DELETE journal mode when readOnly, WAL otherwise; the file must exist.
  virtual oxa::result_t ChangeJournalMode(const oxa::string16_t& path, bool readOnly) = 0;
  // readOnly is true in DELETE mode, false in WAL mode.
  virtual oxa::result_t GetJournalMode(const oxa::string16_t& path, bool& readOnly) = 0;

 protected:
  ~IKeyValueStorageManager() = default;
};

}  // namespace data_storage
