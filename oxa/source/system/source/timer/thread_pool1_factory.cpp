#include "thread_pool1_factory.h"

#include "../threadpool/thread_pool.h"
#include "oxa/rtl/object.h"

namespace oxa::services::detail {

result_t GetThreadPool1Factory(IServiceLocator* locator, IObjectFactory** out) noexcept {
  return CreateClassFactory<ThreadPool>(locator, iid_of<IObjectFactory>, reinterpret_cast<void**>(out));
}

}  // namespace oxa::services::detail
