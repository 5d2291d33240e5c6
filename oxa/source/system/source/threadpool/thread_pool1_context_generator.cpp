#include "thread_pool1_context_generator.h"

namespace oxa::services {

ThreadPool1ContextGenerator::ThreadPool1ContextGenerator(IServiceLocator* locator, ITPThreadContext* context)
    : ObjectRootEx(locator), m_context(context) {}

result_t ThreadPool1ContextGenerator::CreateContext(std::int32_t* value) {
  if (!value) return eInvalidArgument;
  try {
    *value = m_context->Enter();
  } catch (...) {
    return eUnexpected;
  }
  return sOk;
}

result_t ThreadPool1ContextGenerator::DestroyContext(std::int32_t value) {
  try {
    m_context->Leave(value);
  } catch (...) {
    return eUnexpected;
  }
  return sOk;
}

ThreadpoolContextNoWow64FsRedirection& ThreadpoolContextNoWow64FsRedirection::Instance() noexcept {
  static ThreadpoolContextNoWow64FsRedirection instance;
  return instance;
}

}  // namespace oxa::services
