#include "process_monitor/src/process.h"

#include <unistd.h>

#include <cstring>

#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/text_conversion.h"

namespace vlt {

oxa::result_t Process::Create(procwatch::RunningApplicationPtr application, app_ctrl::IProcess** out) noexcept {
  using ProcessObject = oxa::Object<Process, oxa::SimpleObjectFactory>;
  ProcessObject* object = nullptr;
  const oxa::result_t r = ProcessObject::Create(nullptr, &object, std::move(application));
  if (r < 0) return r;
  *out = static_cast<app_ctrl::IProcess*>(object);
  return oxa::sOk;
}

oxa::result_t Process::GetProcessId(std::int32_t* pid) {
  if (!pid) return oxa::eInvalidArgument;
  *pid = static_cast<std::int32_t>(m_application->pid);
  return oxa::sOk;
}

oxa::result_t Process::GetApplication(app_ctrl::IApplication** application) {
  return static_cast<app_ctrl::IProcess*>(this)->QueryInterface(oxa::iid_of<app_ctrl::IApplication>,
                                                                 reinterpret_cast<void**>(application));
}

oxa::result_t Process::GetModuleInfo(app_ctrl::IModuleInfo** moduleInfo) {
  return static_cast<app_ctrl::IProcess*>(this)->QueryInterface(oxa::iid_of<app_ctrl::IModuleInfo>,
                                                                 reinterpret_cast<void**>(moduleInfo));
}

// The user id written is that of the process running the monitor: the monitor lists only
// the processes of its own user.
oxa::result_t Process::GetUserId(oxa::types::vector_t<std::uint8_t>& userId) {
  try {
    const uid_t uid = ::getuid();
    static_assert(sizeof uid == 4);
    userId.resize(sizeof uid);
    std::memcpy(userId.data(), &uid, sizeof uid);
    return oxa::sOk;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

// Paths are bytes on this system; one that is not valid UTF-8 gives an empty string,
// as a path without UTF-8 text does.
oxa::result_t Process::GetPath(oxa::string16_t& path) {
  if (m_application->executablePath.empty()) return oxa::sOk;
  try {
    oxa::string16_t converted;
    const oxa::result_t r = oxa::text::ConvertEx<oxa::text::Utf8CharConverter, oxa::text::Utf16CharConverter>(
        m_application->executablePath, converted);
    if (r == oxa::eOutOfMemory) return r;
    if (r < 0) converted.clear();
    path = std::move(converted);
    return oxa::sOk;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

}  // namespace vlt
