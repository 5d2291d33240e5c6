// vlt::ProcessEnumeraror: hands out, one by one, the running applications captured when it
// was made. The capture is a snapshot: later launches are not seen, not even after Reset,
// and applications that end meanwhile are still handed out. One caller at a time.
#pragma once

#include <cstddef>
#include <vector>

#include "oxa/rtl/object.h"
#include "process_monitor/src/process_monitor_interfaces.h"
#include "process_monitor/src/running_applications.h"

namespace vlt {

class ProcessEnumeraror : public app_ctrl::IEnumProcesses,
                          public oxa::ObjectRootEx<oxa::ServiceLocatorProvider> {
 public:
  using interfaces = oxa::interface_list<app_ctrl::IEnumProcesses>;

  ProcessEnumeraror(oxa::IServiceLocator* locator, std::vector<procwatch::RunningApplicationPtr> applications)
      : ObjectRootEx(locator), m_applications(std::move(applications)) {}

  // A new enumerator over applications with one reference for the caller in *out.
  static oxa::result_t Create(oxa::IServiceLocator* locator,
                              std::vector<procwatch::RunningApplicationPtr> applications,
                              app_ctrl::IEnumProcesses** out) noexcept;

  oxa::result_t Reset() override;
  oxa::result_t Next(app_ctrl::IProcess** process) override;

 private:
  const std::vector<procwatch::RunningApplicationPtr> m_applications;
  std::size_t m_next = 0;
};

}  // namespace vlt
