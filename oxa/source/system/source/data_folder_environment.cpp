#include "data_folder_environment.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/posix_result.h"
#include "oxa/rtl/text_conversion.h"

namespace oxa::services {

namespace {

constexpr std::u16string_view kDataName = u"Data";

std::string ToUtf8(const char16_t* text) {
  std::string out;
  if (!text) return out;
  const char16_t* end = text;
  while (*end) ++end;
  if (Failed(detail::ConvertToContainer<text::Utf16CharConverter, text::Utf8CharConverter>::Do(
          types::range_t<const char16_t*>(text, end), out, 0)))
    throw std::bad_alloc();
  return out;
}

std::string FromEnvironment(const std::string& appFolder) {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // XDG base directories must be absolute; a relative value is ignored.
  if (dataHome && dataHome[0] == '/') return std::string(dataHome) + "/" + appFolder;
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/" + appFolder;
  return {};
}

// mkdir -p with mode 0700 for the folders it creates.
result_t MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return posix::ResultFromErrno(errno);
    if (slash == std::string::npos) break;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return posix::ResultFromErrno(errno);
  if (!S_ISDIR(st.st_mode)) return posix::ResultFromErrno(ENOTDIR);
  return sOk;
}

}  // namespace

DataFolderEnvironment::DataFolderEnvironment(IServiceLocator* locator, const char16_t* dataFolder,
                                             const char16_t* appFolder)
    : ObjectRootEx(locator) {
  m_dataFolder = ToUtf8(dataFolder);
  if (m_dataFolder.empty()) m_dataFolder = FromEnvironment(ToUtf8(appFolder ? appFolder : kDefaultAppFolder));
}

result_t DataFolderEnvironment::EnsureDataFolder() const noexcept {
  try {
    return MakeFolders(m_dataFolder);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t DataFolderEnvironment::ExpandEnvironmentVars(const char16_t* text, string16_t& result) {
  try {
    string16_t out(result.get_allocator());
    const std::u16string_view source = text ? std::u16string_view(text) : std::u16string_view();
    for (std::size_t at = 0; at < source.size();) {
      const std::size_t open = source.find(u'%', at);
      if (open == std::u16string_view::npos) {
        out.append(source.substr(at));
        break;
      }
      out.append(source.substr(at, open - at));
      const std::size_t close = source.find(u'%', open + 1);
      if (close == std::u16string_view::npos) return eInvalidArgument;
      if (source.substr(open + 1, close - open - 1) != kDataName || m_dataFolder.empty()) return eNotFound;
      const result_t made = EnsureDataFolder();
      if (Failed(made)) return made;
      const result_t converted = detail::ConvertToContainer<text::Utf8CharConverter, text::Utf16CharConverter>::Do(
          types::range_t<const char*>(m_dataFolder.data(), m_dataFolder.data() + m_dataFolder.size()), out,
          out.size());
      if (Failed(converted)) return converted;
      at = close + 1;
    }
    result.assign(out.data(), out.size());
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

}  // namespace oxa::services
