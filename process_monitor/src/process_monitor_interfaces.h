// Interfaces of the process monitor (libprocwatch): the monitor, its event subscription,
// the enumerator of running applications and the three facets of a process object.
//
// Operations without a name keep their positions in the tables; the objects of this
// module answer them with 0x80000043 (not implemented), except IProcess::ProcessReserved4,
// which answers 1 ("False"). Clients must expect 0x80000043 from them.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"

namespace app_ctrl {

class IApplication;
class IModuleInfo;

// The first operation of IProcess, IApplication and IModuleInfo is one and the same
// operation of a process object: Refresh, declared alike in all three.

class IProcess : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xc4c4067au);
  virtual oxa::result_t Refresh() = 0;
  // The process identifier.
  virtual oxa::result_t GetProcessId(std::int32_t* pid) = 0;
  // The IApplication facet of the same object.
  virtual oxa::result_t GetApplication(IApplication** application) = 0;
  virtual oxa::result_t ProcessReserved4() = 0;
  virtual oxa::result_t ProcessReserved5() = 0;
  virtual oxa::result_t ProcessReserved6() = 0;
  virtual oxa::result_t ProcessReserved7() = 0;
  virtual oxa::result_t ProcessReserved8() = 0;
  virtual oxa::result_t ProcessReserved9() = 0;
  // Sets userId to exactly 4 bytes holding a user id in native byte order.
  virtual oxa::result_t GetUserId(oxa::types::vector_t<std::uint8_t>& userId) = 0;
  virtual oxa::result_t ProcessReserved11() = 0;
  virtual oxa::result_t ProcessReserved12() = 0;
  virtual oxa::result_t ProcessReserved13() = 0;
  virtual oxa::result_t ProcessReserved14() = 0;

 protected:
  ~IProcess() = default;
};

class IApplication : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xe662f3d1u);
  virtual oxa::result_t Refresh() = 0;
  // The IModuleInfo facet of the same object.
  virtual oxa::result_t GetModuleInfo(IModuleInfo** moduleInfo) = 0;
  virtual oxa::result_t ApplicationReserved3() = 0;

 protected:
  ~IApplication() = default;
};

class IModuleInfo : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x4115f24eu);
  virtual oxa::result_t Refresh() = 0;
  // The path of the executable; path is left unchanged when there is none.
  virtual oxa::result_t GetPath(oxa::string16_t& path) = 0;
  virtual oxa::result_t ModuleInfoReserved3() = 0;
  virtual oxa::result_t ModuleInfoReserved4() = 0;
  virtual oxa::result_t ModuleInfoReserved5() = 0;
  virtual oxa::result_t ModuleInfoReserved6() = 0;
  virtual oxa::result_t ModuleInfoReserved7() = 0;

 protected:
  ~IModuleInfo() = default;
};

class IEnumProcesses : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x2063b44eu);
  // Back before the first application of the captured list.
  virtual oxa::result_t Reset() = 0;
  // 0 and a new process object (one reference for the caller); 1 at the end, *process
  // untouched; 0x80000046 for a null out pointer.
  virtual oxa::result_t Next(IProcess** process) = 0;

 protected:
  ~IEnumProcesses() = default;
};

class IProcessMonitorEvents : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xb56b8ad2u);
  virtual oxa::result_t EventsReserved1() = 0;
  virtual oxa::result_t OnAppLaunched(IProcess* process) = 0;
  virtual oxa::result_t OnAppTerminated(IProcess* process) = 0;
  virtual oxa::result_t EventsReserved4() = 0;

 protected:
  ~IProcessMonitorEvents() = default;
};

class IProcessMonitorEventsSubscription : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xb5ca0316u);
  using event_type = IProcessMonitorEvents;
  // Appends sink with one reference; the same sink may be listed more than once.
  virtual oxa::result_t Subscribe(IProcessMonitorEvents* sink) = 0;
  // Removes the first entry equal to sink; 0x8000004c when there is none.
  virtual oxa::result_t Unsubscribe(IProcessMonitorEvents* sink) = 0;

 protected:
  ~IProcessMonitorEventsSubscription() = default;
};

class IProcessMonitor : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x5553fb2bu);
  // A new enumerator over the applications running now.
  virtual oxa::result_t EnumProcesses(IEnumProcesses** enumerator) = 0;
  virtual oxa::result_t MonitorReserved2() = 0;
  virtual oxa::result_t MonitorReserved3() = 0;

 protected:
  ~IProcessMonitor() = default;
};

// The class id under which libprocwatch serves the process monitor.
inline constexpr oxa::clsid_t kProcessMonitorClassId = 0x4da68b17u;

}  // namespace app_ctrl
