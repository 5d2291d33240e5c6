#include "system_information_impl.h"

#include <errno.h>
#include <unistd.h>

#include <string>

#include "os_info_provider.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/posix_result.h"
#include "oxa/rtl/text_conversion.h"
#include "system_services/isystem_provider_text.h"

namespace system_services {

namespace {

void SetUpperNarrow(oxa::types::variant_t& value, oxa::string8_t text) {
  for (std::uint32_t i = 0; i < text.size(); ++i)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  value.set(std::move(text));
}

void SetUtf16(oxa::types::variant_t& value, const std::string& ascii) {
  oxa::string16_t text;
  for (char c : ascii) text.push_back(static_cast<char16_t>(c));
  value.set(std::move(text));
}

}  // namespace

oxa::result_t SystemInformationImpl::GetInfo(std::uint32_t kind, oxa::types::variant_t& value) {
  try {
    value.destroy();
    switch (kind) {
      case 1:
      case 2:
      case 3:
        value.set(oxa::string8_t());
        return oxa::eNotImplemented;
      case 4:
      case 5:
        return oxa::eNotSupported;
      case 6:
        SetUpperNarrow(value, oxa::string8_t());
        return oxa::eNotImplemented;
      case 7:
        return oxa::eNotImplemented;
      case kInfoConstantTwo:
        value.set(static_cast<std::uint32_t>(2));
        return oxa::sOk;
      case kInfoHostName:
        return HostName(value);
      case kInfoOsVendor:
      case kInfoOsName:
      case kInfoOsVersion:
      case kInfoOsExtra1:
      case kInfoOsExtra2:
      case kInfoArchitecture:
        return OsText(kind, value);
      case kInfoProvider:
        return ProviderText(value);
      default:
        return oxa::eNotImplemented;
    }
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, "");
  }
}

oxa::result_t SystemInformationImpl::HostName(oxa::types::variant_t& value) noexcept {
  try {
    char name[257] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0) {
      const oxa::result_t r = oxa::posix::ResultFromErrno(errno);
      if (r == oxa::sOk) value.set(oxa::string16_t());
      return r;
    }
    oxa::string16_t text;
    const oxa::result_t r = oxa::text::Convert(static_cast<const char*>(name), text);
    if (oxa::Failed(r)) {
      value.set(oxa::string16_t());
      return r;
    }
    value.set(std::move(text));
    return oxa::sOk;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

oxa::result_t SystemInformationImpl::OsText(std::uint32_t kind, oxa::types::variant_t& value) {
  // Six texts from one computation: vendor, name, version, two empty ones, architecture.
  std::string texts[6];
  oxa::result_t r = oxa::sOk;
  try {
    sys_info::OsInfoProvider& provider = sys_info::CurrentProvider();
    const sys_info::OsRecord os = provider.GetOsRecord();
    if (os.error != 0) {
      r = os.error;
    } else {
      const sys_info::ProcessorRecord processor = provider.GetProcessorRecord();
      if (processor.error != 0) {
        r = processor.error;
      } else {
        switch (os.kind) {
          case sys_info::kLinux: texts[1] = "Linux"; break;
          case sys_info::kFreeBsd: texts[1] = "FreeBSD"; break;
          case sys_info::kDarwin:
            texts[0] = "Apple";
            texts[1] = "Mac OS X";
            break;
          case sys_info::kOpenBsd: texts[1] = "OpenBSD"; break;
          default: r = oxa::eUnexpected; break;
        }
        if (r == oxa::sOk) {
          texts[2] = std::to_string(os.major) + "." + std::to_string(os.minor) + "." + std::to_string(os.bugfix);
          static const char* const kArchitectures[] = {"x86", "x64", "ia64", "unknown"};
          texts[5] = kArchitectures[processor.architecture < 3 ? processor.architecture : 3];
        }
      }
    }
  } catch (const oxa::SystemException& e) {
    r = e.Code();
    for (auto& t : texts) t.clear();
  }
  SetUtf16(value, texts[kind - kInfoOsVendor]);
  return r;
}

oxa::result_t SystemInformationImpl::ProviderText(oxa::types::variant_t& value) {
  oxa::result_t r = oxa::eNotImplemented;
  oxa::string8_t text;
  oxa::objptr_t<ISystemProviderText> provider;
  if (GetServiceLocator() &&
      oxa::Succeeded(GetServiceLocator()->GetInterface(oxa::iid_of<ISystemProviderText>, 0, provider.receive())) &&
      provider)
    r = provider->GetProviderText(text);
  SetUpperNarrow(value, std::move(text));
  return r;
}

oxa::result_t GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out) {
  if (clsid == kClsidSystemInformationImpl)
    return oxa::CreateClassFactory<SystemInformationImpl>(locator, oxa::iid_of<oxa::IObjectFactory>,
                                                          reinterpret_cast<void**>(out));
  *out = nullptr;
  return oxa::eNotImplemented;
}

}  // namespace system_services
