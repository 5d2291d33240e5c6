#include "process_monitor/src/process_enumerator.h"

#include "process_monitor/src/process.h"

namespace vlt {

oxa::result_t ProcessEnumeraror::Create(oxa::IServiceLocator* locator,
                                        std::vector<procwatch::RunningApplicationPtr> applications,
                                        app_ctrl::IEnumProcesses** out) noexcept {
  using EnumeratorObject = oxa::Object<ProcessEnumeraror, oxa::SimpleObjectFactory>;
  EnumeratorObject* object = nullptr;
  const oxa::result_t r = EnumeratorObject::Create(locator, &object, std::move(applications));
  if (r < 0) return r;
  *out = object;
  return oxa::sOk;
}

oxa::result_t ProcessEnumeraror::Reset() {
  m_next = 0;
  return oxa::sOk;
}

oxa::result_t ProcessEnumeraror::Next(app_ctrl::IProcess** process) {
  if (!process) return oxa::eInvalidArgument;
  if (m_next >= m_applications.size()) return oxa::sFalse;
  const oxa::result_t r = Process::Create(m_applications[m_next], process);
  if (r < 0) return r;
  ++m_next;
  return oxa::sOk;
}

}  // namespace vlt
