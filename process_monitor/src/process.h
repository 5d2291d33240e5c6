// vlt::Process: one running application as the process monitor hands it out, with its
// three facets IProcess, IApplication and IModuleInfo. It keeps the snapshot it was made
// from, so an object made for an ended process still answers for it.
#pragma once

#include <utility>

#include "oxa/rtl/object.h"
#include "process_monitor/src/process_monitor_interfaces.h"
#include "process_monitor/src/running_applications.h"

namespace vlt {

class Process : public app_ctrl::IProcess,
                public app_ctrl::IApplication,
                public app_ctrl::IModuleInfo,
                public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<app_ctrl::IProcess, app_ctrl::IApplication, app_ctrl::IModuleInfo>;

  explicit Process(procwatch::RunningApplicationPtr application) : m_application(std::move(application)) {}

  // A new process object for application with one reference for the caller in *out.
  static oxa::result_t Create(procwatch::RunningApplicationPtr application, app_ctrl::IProcess** out) noexcept;

  // Shared first operation of the three facets.
  oxa::result_t Refresh() override { return oxa::eNotImplemented; }

  oxa::result_t GetProcessId(std::int32_t* pid) override;
  oxa::result_t GetApplication(app_ctrl::IApplication** application) override;
  oxa::result_t ProcessReserved4() override { return oxa::sFalse; }
  oxa::result_t ProcessReserved5() override { return oxa::eNotImplemented; }
  oxa::result_t ProcessReserved6() override { return oxa::eNotImplemented; }
  oxa::result_t ProcessReserved7() override { return oxa::eNotImplemented; }
  oxa::result_t ProcessReserved8() override { return oxa::eNotImplemented; }
  oxa::result_t ProcessReserved9() override { return oxa::eNotImplemented; }
  oxa::result_t GetUserId(oxa::types::vector_t<std::uint8_t>& userId) override;
  oxa::result_t ProcessReserved11() override { return oxa::eNotImplemented; }
  oxa::result_t ProcessReserved12() override { return oxa::eNotImplemented; }
  oxa::result_t ProcessReserved13() override { return oxa::eNotImplemented; }
  oxa::result_t ProcessReserved14() override { return oxa::eNotImplemented; }

  oxa::result_t GetModuleInfo(app_ctrl::IModuleInfo** moduleInfo) override;
  oxa::result_t ApplicationReserved3() override { return oxa::eNotImplemented; }

  oxa::result_t GetPath(oxa::string16_t& path) override;
  oxa::result_t ModuleInfoReserved3() override { return oxa::eNotImplemented; }
  oxa::result_t ModuleInfoReserved4() override { return oxa::eNotImplemented; }
  oxa::result_t ModuleInfoReserved5() override { return oxa::eNotImplemented; }
  oxa::result_t ModuleInfoReserved6() override { return oxa::eNotImplemented; }
  oxa::result_t ModuleInfoReserved7() override { return oxa::eNotImplemented; }

 private:
  const procwatch::RunningApplicationPtr m_application;
};

}  // namespace vlt
