// A minimal folder-variable resolver: knows the single variable "Data", the per-user folder
// of the framework's data files (named lock files among them), until a host's application
// loader provides its full environment service.
//
// The folder is, in order of preference: the folder given at construction; the application
// folder under $XDG_DATA_HOME (when that is an absolute path); the application folder under
// $HOME/.local/share. It is created (mode 0700, with missing parents) when "%Data%" is
// first expanded, so that the expansion always names an existing folder.
#pragma once

#include <string>

#include "oxa/ienvironment.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa::services {

class DataFolderEnvironment : public IEnvironment, public ObjectRootEx<AllocatorProvider> {
 public:
  using interfaces = interface_list<IEnvironment>;
  using creation_policy = LocatorObjectFactory;

  // The name of the application folder under the user's data home.
  static constexpr const char16_t* kDefaultAppFolder = u"sealvex";

  // dataFolder: the folder to use (null or empty: derived from the process environment);
  // appFolder: the application folder under the data home (null: kDefaultAppFolder).
  explicit DataFolderEnvironment(IServiceLocator* locator, const char16_t* dataFolder = nullptr,
                                 const char16_t* appFolder = nullptr);

  // Replaces "%Data%" by the data folder. Returns 0; 0x8000004c when a name between percent
  // signs is not "Data" or when no folder could be derived (neither a setting nor $HOME);
  // 0x80000046 for a percent sign without its closing one; the mapped errno when the
  // folder cannot be created.
  result_t ExpandEnvironmentVars(const char16_t* text, string16_t& result) override;

  // The folder "%Data%" stands for (UTF-8); empty when none could be derived.
  const std::string& DataFolder() const noexcept { return m_dataFolder; }

 private:
  result_t EnsureDataFolder() const noexcept;

  std::string m_dataFolder;
};

}  // namespace oxa::services
