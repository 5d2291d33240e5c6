// A service locator for the sync tests: the shared one (an allocator that counts its live
// blocks and can be told to fail, a tracer, here refusing every line) plus an environment
// whose "%Data%" expansion the test chooses.
#pragma once

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oxa/iallocator.h"
#include "oxa/ienvironment.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"
#include "support/counted.h"
#include "support/service_locator.h"
#include "support/temp_folder.h"

namespace oxa::test {

// Expands any text to folder (as UTF-8 given), or fails with result when that is negative.
class FixedEnvironment : public Counted<IEnvironment> {
 public:
  result_t ExpandEnvironmentVars(const char16_t*, string16_t& out) override {
    if (Failed(result)) return result;
    out.clear();
    for (char c : folder) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return sOk;
  }

  std::string folder;
  result_t result = sOk;
};

// The shared locator with a tracer that refuses every line, and the environment (unless
// it is set to null).
class FakeLocator : public ServiceLocator {
 public:
  FakeLocator() { tracer.refuseAll = true; }
  result_t GetInterface(iid_t iid, clsid_t clsid, void** out) override {
    if (iid == iid_of<IEnvironment>) {
      if (environment) return environment->QueryInterface(iid, out);
      *out = nullptr;
      return eNoInterface;
    }
    return ServiceLocator::GetInterface(iid, clsid, out);
  }

  FixedEnvironment fixedEnvironment;
  IEnvironment* environment = &fixedEnvironment;
};

}  // namespace oxa::test
