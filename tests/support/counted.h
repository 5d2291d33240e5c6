// The reference counting of objects that the test owns: references are counted, so that a
// test can check that every reference it handed out came back, but never destroy the object.
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"

namespace oxa::test {

// Answers 0 and I (adding a reference); refs starts at 0.
template <class I>
class Counted : public I {
 public:
  virtual ~Counted() = default;
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
  result_t QueryInterface(iid_t iid, void** out) override {
    if (iid == 0 || iid == iid_of<I>) {
      *out = static_cast<I*>(this);
      AddRef();
      return sOk;
    }
    *out = nullptr;
    return eNoInterface;
  }

  std::atomic<int> refs{0};
};

}  // namespace oxa::test
