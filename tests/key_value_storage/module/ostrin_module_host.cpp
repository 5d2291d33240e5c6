// Test host of the services module: opens the built module by path, as a process does,
// binds its two exports by name and checks the answer of oxaGetObjectFactory for the class
// ids of each of its 24 lookups, for ids that no lookup serves, and that
// oxaCanUnloadModule turns from 1 to 0 when the last factory is released. It is not linked
// to the module. Exits with 1 on any mismatch.
//
// Usage: ostrin_module_host <path of libostrin_services.so>

#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>

#include "oxa/iobject_factory.h"
#include "oxa/module_entry.h"
#include "oxa/rtl/result_codes.h"

namespace {

int g_mismatches = 0;

void Expect(const char* what, std::uint32_t clsid, std::int64_t got, std::int64_t expected) {
  if (got == expected) return;
  std::printf("MISMATCH: %s (class id 0x%08" PRIx32 "): got 0x%08" PRIx64 ", expected 0x%08" PRIx64 "\n", what,
              clsid, static_cast<std::uint64_t>(got) & 0xffffffffu, static_cast<std::uint64_t>(expected) & 0xffffffffu);
  ++g_mismatches;
}

constexpr std::int32_t kNotImplemented = static_cast<std::int32_t>(0x80000043u);
constexpr std::int32_t kNoInterface = static_cast<std::int32_t>(0x80000001u);

struct Row {
  int lookup;  // 1 to 24; 0 for ids that no lookup serves
  std::uint32_t clsid;
  bool served;
};

// Class ids of every lookup, in the module's order. Rows of components that are not part of
// the system yet decline their ids.
constexpr Row kRows[] = {
    {1, 0x7bbedf0du, true},   // binary serializer
    {1, 0xa5fd79b7u, true},   // binary serializer factory
    {2, 0x1b494082u, true},   // thread pool
    {2, 0x0bd71eb0u, true},   // timer with the locator's pool (one static factory)
    {2, 0x16fafd30u, true},   // tracer
    {2, 0xd7f83506u, true},   // metainfo registry
    {3, 0x2839fb5eu, true},   // core proxy/stub registry
    {4, 0x27c14243u, true},   // root service locator
    {5, 0x10594d35u, true},   // protected storage factory
    {5, 0xa126b8e4u, true},   // storage factory with settings
    {5, 0xfdff45e2u, true},   // storage factory
    {5, 0xf0e3a378u, true},   // data source factory
    {6, 0x6bbea5cau, true},   // persistent queue factory
    {7, 0x4c090ac5u, false},  // file information extractor
    {8, 0xcfe29d72u, false},  // shared file accessor
    {9, 0x6fa1ce12u, false},  // file signature verifier
    {9, 0x9d675d91u, false},  // catalogue cache
    {9, 0xfa94a931u, false},  // SQLite catalogue cache
    {10, 0xbc40d42bu, false},  // SHA-256 hash provider
    {11, 0x7e38cec9u, false},  // format recognizer
    {12, 0x2bceb3a9u, false},  // URL normalizer
    {13, 0xe8e3bd9cu, false},  // reverse lookup
    {13, 0xf092c894u, false},  // forward resolver
    {14, 0x5284bbc5u, false},  // advanced HTTP client factory
    {14, 0x69dcd555u, false},  // HTTP client factory
    {15, 0x6c3802c3u, false},  // cached DNS resolver factory
    {15, 0x89a14d89u, false},  // DNS resolver cache
    {16, 0xd7eb7d14u, false},  // secure transport
    {17, 0x38255634u, false},  // proxy settings provider
    {17, 0xb4cb1e28u, false},  // proxy detector
    {18, 0xe9117943u, false},  // wireless network information
    {19, 0x618fa0f7u, false},  // network information
    {20, 0xeb5102dcu, true},  // host resolver
    {21, 0x87fb2816u, true},  // system information
    {22, 0xf8a6f064u, false},  // squeezed container reader
    {23, 0xb25dc118u, true},   // the module's descriptors
    {23, 0x3d9491ccu, true},   // the module's proxy/stub registry
    {24, 0x025856deu, false},  // legacy object proxy ...
    {24, 0x119ee611u, false},
    {24, 0x20318c3du, false},
    {24, 0x311e10a1u, false},
    {24, 0x325e6bc8u, false},
    {24, 0x621f0cf0u, false},
    {24, 0x75dbfb2au, false},
    {24, 0x869ef196u, false},
    {24, 0xd008f851u, false},
    {0, 0x00000000u, false},
    {0, 0x7642a319u, false},  // remoting settings' descriptors: served by no lookup
    {0, 0xffffffffu, false},
};

// A served class id: a factory that answers 0 and IObjectFactory, and 0x80000001 with a
// null pointer for other ids. A declined one: 0x80000043 and a null factory.
void CheckRow(oxa::GetObjectFactoryFn getFactory, const Row& row) {
  oxa::IObjectFactory* factory = reinterpret_cast<oxa::IObjectFactory*>(&factory);  // not null
  const oxa::result_t r = getFactory(nullptr, row.clsid, &factory);
  if (!row.served) {
    Expect("declined class id", row.clsid, r, kNotImplemented);
    Expect("declined class id leaves a null factory", row.clsid, factory == nullptr, 1);
    return;
  }
  Expect("served class id", row.clsid, r, 0);
  if (r < 0 || !factory) {
    Expect("served class id gives a factory", row.clsid, factory != nullptr, 1);
    return;
  }
  for (const oxa::iid_t iid : {0u, 0x80077a33u}) {
    void* face = nullptr;
    Expect("factory answers its interface", row.clsid, factory->QueryInterface(iid, &face), 0);
    if (face) static_cast<oxa::IObject*>(face)->Release();
  }
  void* other = &other;
  Expect("factory refuses another interface", row.clsid, factory->QueryInterface(0x12345678u, &other), kNoInterface);
  Expect("refused interface leaves a null pointer", row.clsid, other == nullptr, 1);
  factory->Release();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <path of libostrin_services.so>\n", argv[0]);
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::printf("cannot open %s: %s\n", argv[1], dlerror());
    return 1;
  }
  const auto getFactory = reinterpret_cast<oxa::GetObjectFactoryFn>(dlsym(module, oxa::kGetObjectFactoryName));
  const auto canUnload = reinterpret_cast<oxa::CanUnloadModuleFn>(dlsym(module, oxa::kCanUnloadModuleName));
  if (!getFactory || !canUnload) {
    std::printf("the module lacks an export\n");
    dlclose(module);
    return 1;
  }

  // Every lookup, from 1 to 24, appears in the table.
  bool seen[25] = {};
  for (const Row& row : kRows) {
    seen[row.lookup] = true;
    CheckRow(getFactory, row);
  }
  for (int i = 1; i <= 24; ++i) Expect("lookup covered by the table", static_cast<std::uint32_t>(i), seen[i], 1);

  Expect("nothing alive before", 0, canUnload(), 0);
  oxa::IObjectFactory* held = nullptr;
  Expect("factory of the descriptors", 0xb25dc118u, getFactory(nullptr, 0xb25dc118u, &held), 0);
  Expect("a held factory keeps the module", 0, canUnload(), 1);
  if (held) held->Release();
  Expect("released: the module may go", 0, canUnload(), 0);

#if !defined(__SANITIZE_THREAD__)
  dlclose(module);
#else
  // ThreadSanitizer runs a module's exit-time destructors at process exit even when the
  // module was closed before; keeping it mapped avoids calling into unmapped code.
  (void)module;
#endif
  if (g_mismatches == 0) std::printf("ostrin_module_host: all checks passed\n");
  return g_mismatches == 0 ? 0 : 1;
}
