#include "root_threadpool_context.h"

namespace oxa::services {

RootThreadpoolContext& RootThreadpoolContext::Instance() noexcept {
  static RootThreadpoolContext instance;
  return instance;
}

}  // namespace oxa::services
