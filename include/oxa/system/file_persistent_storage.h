// A service's persistent storage kept in an XML document file.
//
// This is the stand-in that hosts and tests use while no service manager hands out the
// per-service persistent storage: it gives the node operations of the document's root
// as an IPersistentStorage. A missing file starts an empty document; Flush replaces the
// file durably (the old content stays until the new one is complete).
#pragma once

#include "oxa/ipersistent_storage.h"
#include "oxa/ixml_storage_factory.h"
#include "oxa/rtl/string.h"

namespace oxa {

// The storage over the document at path, read through factory. On failure *out is null
// and the factory's result is returned (0x80000046 for a null argument).
result_t CreateFilePersistentStorage(IXmlStorageFactory* factory, const string16_t& path, IPersistentStorage** out);

}  // namespace oxa
