// The class factory of the memory cache manager (class id kClsidMemoryCacheManager).
#pragma once

#include "oxa/imemory_cache_manager.h"
#include "oxa/iservice_locator.h"

namespace oxa {

// A new class factory queried for iid (the class-id table asks for IObjectFactory). Each
// manager it creates lives in the memory of the creating locator's allocator.
result_t CreateMemoryCacheManagerFactory(IServiceLocator* locator, iid_t iid, void** out) noexcept;

}  // namespace oxa
