// A service locator for tests that serves an allocator that counts its live blocks (and
// can be told to fail), a tracer that refuses every line, and an environment whose
// "%Data%" expansion the test chooses.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace oxa::test {

// Objects owned by the test: reference counting is not tracked.
template <class I>
class Uncounted : public I {
 public:
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  result_t QueryInterface(iid_t iid, void** out) override {
    if (iid == 0 || iid == iid_of<I>) {
      *out = static_cast<I*>(this);
      return sOk;
    }
    *out = nullptr;
    return eNoInterface;
  }
};

class CountingAllocator : public Uncounted<IAllocator> {
 public:
  void* Allocate(std::uint32_t size) override {
    if (fail.load()) return nullptr;
    void* p = std::malloc(size);
    if (p) ++live;
    return p;
  }
  void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size); }
  void Free(void* p) override {
    if (p) --live;
    std::free(p);
  }

  std::atomic<int> live{0};
  std::atomic<bool> fail{false};
};

class SilentTracer : public Uncounted<ITracer> {
 public:
  result_t CreateMessage(TraceLevel, char**, std::uint32_t) override { return eNotMatched; }
  result_t WriteMessage(char*, std::int32_t) override { return sOk; }
};

// Expands any text to folder (as UTF-8 given), or fails with result when that is negative.
class FixedEnvironment : public Uncounted<IEnvironment> {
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

class FakeLocator : public Uncounted<IServiceLocator> {
 public:
  result_t GetInterface(iid_t iid, clsid_t, void** out) override {
    IObject* service = nullptr;
    if (iid == iid_of<IAllocator>) service = &allocator;
    if (iid == iid_of<ITracer> && serveTracer) service = &tracer;
    if (iid == iid_of<IEnvironment> && environment) service = environment;
    if (service) service->AddRef();
    *out = service;
    return service ? sOk : eNoInterface;
  }

  CountingAllocator allocator;
  SilentTracer tracer;
  FixedEnvironment fixedEnvironment;
  IEnvironment* environment = &fixedEnvironment;
  bool serveTracer = true;
};

// A fresh folder under the temporary folder, removed with what it holds.
class TempFolder {
 public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/oxa_sync_XXXXXX";
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~TempFolder() { Remove(path); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Names in the folder, "." and ".." left out.
  int EntryCount() const {
    int n = 0;
    if (DIR* d = ::opendir(path.c_str())) {
      while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
      ::closedir(d);
    }
    return n;
  }

  std::string path;

 private:
  static void Remove(const std::string& p) {
    if (p.empty()) return;
    if (DIR* d = ::opendir(p.c_str())) {
      while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const std::string child = p + "/" + e->d_name;
        struct stat st;
        if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
          Remove(child);
        else
          ::unlink(child.c_str());
      }
      ::closedir(d);
    }
    ::rmdir(p.c_str());
  }
};

}  // namespace oxa::test
