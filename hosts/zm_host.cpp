// Test host of the framework core services module: opens the module by path the way a
// process does at start, creates the root service locator through the module's exported
// factory function, lists the services the locator offers, checks the answers to an
// unknown class id and an unknown interface id, and shows that the module may be unloaded
// once everything is released. Like a real host it publishes its folder-variable service
// (oxa::IEnvironment) through the locator's service registry, and checks that a named lock
// made by the locator's sync factory finds it and puts its file in the "%Data%" folder.
// Exits with 1 on any mismatch.
//
// Usage: zm_host <path of libzm_service.so>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "oxa/iallocator.h"
#include "oxa/iallocator_factory.h"
#include "oxa/ienvironment.h"
#include "oxa/ifactory_registry.h"
#include "oxa/iobject_factory.h"
#include "oxa/ipsfactory_registry.h"
#include "oxa/iservice_locator.h"
#include "oxa/iservice_locator_registry.h"
#include "oxa/iservice_registry.h"
#include "oxa/ishutdown.h"
#include "oxa/isync_factory.h"
#include "oxa/itracer.h"
#include "oxa/module_entry.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"

namespace {

int g_mismatches = 0;

void Mismatch(const char* what, oxa::result_t got, oxa::result_t expected) {
  std::printf("MISMATCH: %s: got 0x%08" PRIx32 ", expected 0x%08" PRIx32 "\n", what,
              static_cast<std::uint32_t>(got), static_cast<std::uint32_t>(expected));
  ++g_mismatches;
}

void Expect(const char* what, oxa::result_t got, oxa::result_t expected) {
  if (got != expected) Mismatch(what, got, expected);
}

struct ServiceRow {
  const char* name;
  oxa::iid_t iid;
  bool required;  // members the locator holds from its creation on
};

// What the root locator offers. The built-in services are listed whether or not this
// build of the module provides them; the fixed members must always answer.
constexpr ServiceRow kServices[] = {
    {"allocator", 0x9cca5603u, true},
    {"tracer", 0x6ef3329bu, true},
    {"thread manager", 0x7e948c48u, true},
    {"thread provider", 0x58fa01bfu, true},
    {"thread pool factory", 0xfe5341d4u, true},
    {"factory registry", 0x0ff1d94du, true},
    {"service registry", 0x8e3f07a2u, true},
    {"proxy/stub factory registry", 0x75d05098u, true},
    {"service locator registry", 0xd7afc705u, true},
    {"metainfo provider", 0xfe7da4e6u, false},
    {"OXA Binary Serializer", 0x239fc1dbu, false},
    {"OXA Storage Serializer", 0x16fb48d6u, false},
    {"OXA XML Storage Factory", 0x570372fau, false},
    {"OXA XML Storage Factory 2", 0x47eaa67du, false},
    {"OXA ThreadPool1", 0x0bad44ebu, false},
    {"OXA Sync objects Factory", 0x4ecb4ca0u, false},
    {"OXA Allocators Factory", 0x8b877874u, false},
    {"OXA Timer", 0xccd50778u, false},
};

// The host's folder-variable service: knows only "Data", a temporary folder of this run.
// It lives in the host, so the module reaches it only through the locator; the count of
// the references the module holds must be back to 0 once the locator is shut down.
class HostEnvironment : public oxa::IEnvironment {
 public:
  // The class id under which this host registers the service.
  static constexpr oxa::clsid_t kClsid = 0x7a6f6e65u;

  explicit HostEnvironment(std::string folder) : m_folder(std::move(folder)) {}

  std::uint32_t AddRef() override { return ++m_refs; }
  std::uint32_t Release() override { return --m_refs; }
  oxa::result_t QueryInterface(oxa::iid_t iid, void** out) override {
    if (iid != 0 && iid != oxa::iid_of<oxa::IEnvironment>) {
      *out = nullptr;
      return oxa::eNoInterface;
    }
    *out = static_cast<oxa::IEnvironment*>(this);
    AddRef();
    return oxa::sOk;
  }

  // Every "%Data%" becomes the folder; any other percent sign is a variable this host
  // does not define.
  oxa::result_t ExpandEnvironmentVars(const char16_t* text, oxa::string16_t& result) override {
    constexpr std::u16string_view kData = u"%Data%";
    const std::u16string_view source = text ? std::u16string_view(text) : std::u16string_view();
    std::u16string out;
    for (std::size_t at = 0; at < source.size();) {
      if (source.substr(at, kData.size()) == kData) {
        out.append(m_folder.begin(), m_folder.end());  // the folder's name is ASCII
        at += kData.size();
      } else if (source[at] == u'%') {
        return oxa::eNotFound;
      } else {
        out.push_back(source[at++]);
      }
    }
    result.assign(out.data(), static_cast<oxa::string16_t::size_type>(out.size()));
    return oxa::sOk;
  }

  std::uint32_t References() const { return m_refs.load(); }

 private:
  std::string m_folder;
  std::atomic<std::uint32_t> m_refs{0};
};

// A named lock of the locator's sync factory: refused while no environment is published,
// made in the "%Data%" folder once the host has registered one, and usable for reading
// and writing.
void CheckNamedLock(oxa::IServiceLocator* locator, HostEnvironment& environment,
                    const std::string& folder) {
  oxa::objptr_t<oxa::ISyncFactory> sync;
  oxa::result_t r = locator->GetInterface(oxa::iid_of<oxa::ISyncFactory>, 0, sync.receive());
  Expect("GetInterface of the sync objects factory", r, oxa::sOk);
  if (!sync) return;

  oxa::objptr_t<oxa::IRWLock> lock;
  Expect("CreateRWLock without an environment", sync->CreateRWLock(u"zm_host", lock.receive_typed()),
         oxa::eNoInterface);

  oxa::objptr_t<oxa::IServiceRegistry> registry;
  r = locator->GetInterface(oxa::iid_of<oxa::IServiceRegistry>, 0, registry.receive());
  Expect("GetInterface of the service registry", r, oxa::sOk);
  if (!registry) return;
  const oxa::iid_t iid = oxa::iid_of<oxa::IEnvironment>;
  Expect("RegisterService of the environment",
         registry->RegisterService(HostEnvironment::kClsid, &iid, &iid + 1, &environment), oxa::sOk);

  r = sync->CreateRWLock(u"zm_host", lock.receive_typed());
  Expect("CreateRWLock with the host's environment", r, oxa::sOk);
  if (!lock) return;
  Expect("LockWrite", lock->LockWrite(), oxa::sOk);
  Expect("Unlock of the write lock", lock->Unlock(), oxa::sOk);
  Expect("LockRead", lock->LockRead(), oxa::sOk);
  Expect("Unlock of the read lock", lock->Unlock(), oxa::sOk);
  lock.reset();

  const std::string file = folder + "/oxa_lock_zm_host";
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) {
    std::printf("MISMATCH: no lock file %s\n", file.c_str());
    ++g_mismatches;
  } else {
    std::printf("named lock file: %s\n", file.c_str());
  }
  ::unlink(file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <module path>\n", argv[0]);
    return 2;
  }

  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "cannot open %s: %s\n", argv[1], dlerror());
    return 1;
  }
  auto get_factory =
      reinterpret_cast<oxa::GetObjectFactoryFn>(dlsym(module, oxa::kGetObjectFactoryName));
  auto can_unload =
      reinterpret_cast<oxa::CanUnloadModuleFn>(dlsym(module, oxa::kCanUnloadModuleName));
  if (!get_factory || !can_unload) {
    std::fprintf(stderr, "module %s lacks its entry points\n", argv[1]);
    dlclose(module);
    return 1;
  }

  std::printf("module: %s\n", argv[1]);
  std::printf("oxaCanUnloadModule after load: %d\n", can_unload());
  Expect("oxaCanUnloadModule after load", can_unload(), 0);

  // An unknown class id: 0x80000043 and the out pointer cleared.
  {
    oxa::IObjectFactory* factory = reinterpret_cast<oxa::IObjectFactory*>(&g_mismatches);
    oxa::result_t r = get_factory(nullptr, 0x12345678u, &factory);
    Expect("oxaGetObjectFactory of an unknown class id", r, oxa::eNotImplemented);
    if (factory != nullptr) {
      std::printf("MISMATCH: factory of an unknown class id is not null\n");
      ++g_mismatches;
    }
  }

  oxa::objptr_t<oxa::IObjectFactory> factory;
  oxa::result_t r = get_factory(nullptr, oxa::kClsidRootServiceLocator, factory.receive_typed());
  Expect("oxaGetObjectFactory of the root service locator", r, oxa::sOk);
  if (!factory) {
    std::printf("no root locator factory\n");
    dlclose(module);
    return 1;
  }
  std::printf("oxaCanUnloadModule with a factory held: %d\n", can_unload());
  Expect("oxaCanUnloadModule with a factory held", can_unload(), 1);

  oxa::objptr_t<oxa::IServiceLocator> locator;
  r = factory->CreateInstance(nullptr, oxa::iid_of<oxa::IServiceLocator>, locator.receive());
  Expect("CreateInstance of the root service locator", r, oxa::sOk);
  factory.reset();

  char folderTemplate[] = "/tmp/zm_host_XXXXXX";
  const char* folder = mkdtemp(folderTemplate);
  if (!folder) {
    std::perror("mkdtemp");
    dlclose(module);
    return 1;
  }
  HostEnvironment environment(folder);

  if (locator) {
    std::printf("services of the root locator:\n");
    for (const ServiceRow& row : kServices) {
      oxa::objptr_t<oxa::IObject> service;
      oxa::result_t code = locator->GetInterface(row.iid, 0, service.receive());
      if (oxa::Succeeded(code) && service) {
        std::printf("  %-30s 0x%08" PRIx32 "  found\n", row.name, row.iid);
      } else {
        std::printf("  %-30s 0x%08" PRIx32 "  not available (0x%08" PRIx32 ")\n", row.name,
                    row.iid, static_cast<std::uint32_t>(code));
        if (row.required) Mismatch(row.name, code, oxa::sOk);
      }
    }

    // An interface nobody offers: 0x80000001 and a null out pointer.
    {
      void* out = &g_mismatches;
      Expect("GetInterface of an unknown interface id", locator->GetInterface(0x12345678u, 0, &out),
             oxa::eNoInterface);
      if (out != nullptr) {
        std::printf("MISMATCH: unknown interface id left a non-null pointer\n");
        ++g_mismatches;
      }
      out = &g_mismatches;
      Expect("QueryInterface of an unknown interface id", locator->QueryInterface(0x12345678u, &out),
             oxa::eNoInterface);
    }

    CheckNamedLock(locator.get(), environment, folder);

    // The orderly end of a process: shut the locator down, then release it.
    oxa::objptr_t<oxa::IShutdown> shutdown;
    Expect("QueryInterface of IShutdown",
           locator->QueryInterface(oxa::iid_of<oxa::IShutdown>, shutdown.receive()), oxa::sOk);
    if (shutdown) Expect("Shutdown", shutdown->Shutdown(), oxa::sOk);
    shutdown.reset();
    locator.reset();
  }
  if (environment.References() != 0) {
    std::printf("MISMATCH: the module still holds %u reference(s) to the host's environment\n",
                environment.References());
    ++g_mismatches;
  }
  ::rmdir(folder);

  // Worker threads of the released thread sources may take a moment to end; the margin is
  // generous because this only guards against a host that waits forever.
  int left = can_unload();
  for (int i = 0; left != 0 && i < 1000; ++i) {
    usleep(10000);
    left = can_unload();
  }
  std::printf("oxaCanUnloadModule after release: %d\n", left);
  Expect("oxaCanUnloadModule after release", left, 0);
#if !defined(__SANITIZE_THREAD__)
  if (left == 0) dlclose(module);
#else
  // ThreadSanitizer runs a module's exit-time destructors at process exit even when the
  // module was closed before; keeping it mapped avoids calling into unmapped code.
  (void)module;
#endif

  if (g_mismatches != 0) {
    std::printf("%d mismatch(es)\n", g_mismatches);
    return 1;
  }
  std::printf("all checks passed\n");
  return 0;
}
