// Test host of the vault module: opens the built libvlt by path, as a process does, binds
// its two exports by name and checks the answer of oxaGetObjectFactory for each of the ten
// class ids of the module and for ids outside the table; makes an event dispatcher through
// the module with the host's own allocator and tracer, hears an event through it, and
// checks that oxaCanUnloadModule answers 1 while a factory or an object of the module lives
// and 0 once all are released. It is not linked to the module. Exits with 1 on any mismatch.
//
// Usage: vault_module_host <path of libvlt.so>

#include <dlfcn.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "bl/vault_events.h"
#include "oxa/iallocator.h"
#include "oxa/iobject_factory.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/module_entry.h"
#include "oxa/rtl/result_codes.h"

namespace {

int g_mismatches = 0;

void Expect(const char* what, std::uint32_t clsid, std::int64_t got, std::int64_t expected) {
    if (got == expected) return;
    std::printf("MISMATCH: %s (class id 0x%08" PRIx32 "): got 0x%08" PRIx64 ", expected 0x%08" PRIx64 "\n", what, clsid,
                static_cast<std::uint64_t>(got) & 0xffffffffu, static_cast<std::uint64_t>(expected) & 0xffffffffu);
    ++g_mismatches;
}

constexpr std::int32_t kNotImplemented = static_cast<std::int32_t>(0x80000043u);
constexpr std::int32_t kNoInterface = static_cast<std::int32_t>(0x80000001u);
constexpr std::uint32_t kObjectFactoryIid = 0x80077a33u;

struct Row {
    std::uint32_t clsid;
    // Interface ids that an object of the class answers; 0 ends the list.
    std::uint32_t iids[2];
    // False while the class is not part of the module yet: its id is declined.
    bool built;
    // The result of making an object with the host's locator, which offers only an
    // allocator and a tracer.
    std::int32_t creation;
};

constexpr Row kRows[] = {
    {0x6fe3722cu, {0x8ac32bcfu, 0x66961615u}, true, 0},  // data-changed events dispatcher
    {0x7acb3c2du, {0xc81b6bc9u, 0x59a3dc0au}, true, 0},  // local database state dispatcher
    {0xa341fac1u, {0x827061deu, 0x74f9d8c9u}, true, 0},  // database lock dispatcher
    {0x3920d82cu, {0x57d7548fu, 0x00a72cd3u}, true, 0},  // synchronization status dispatcher
    {0xa9cba85au, {0x222dec7cu, 0x098ad0c1u}, true, 0},  // account status dispatcher
    {0xe20f9769u, {0x1d0a036cu, 0xca388f30u}, true, 0},  // registration status dispatcher
    // Key-value storage: the host offers no persistent storage, so the lookup's code.
    {0x3d462017u, {0x6ecca9ffu, 0}, true, kNoInterface},
    {0xc91bc93du, {0xb8b9010fu, 0}, false, 0},           // form-detection data version
    // Database object: the host offers no key-value storage (nor is the synchronizer built),
    // so its second construction step fails.
    {0x3ddbf40bu, {0x13c744b2u, 0x2c816707u}, true, static_cast<std::int32_t>(0x8000004bu)},
    // Cloud account facade: the host offers no scheduler for its account status keeper (nor
    // the portal agent), so its second construction step fails.
    {0x1b16891du, {0xae9b6484u, 0}, true, static_cast<std::int32_t>(0x8000004bu)},
};

// The host's services: a heap allocator and a tracer that prints what it is given.
class HostAllocator : public oxa::IAllocator {
public:
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) override {
        *out = nullptr;
        if (iid != 0 && iid != 0x9cca5603u) return kNoInterface;
        *out = static_cast<oxa::IAllocator*>(this);
        AddRef();
        return oxa::sOk;
    }
    void* Allocate(std::uint32_t size) override {
        ++live;
        return std::malloc(size ? size : 1);
    }
    void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size); }
    void Free(void* p) override {
        if (p) --live;
        std::free(p);
    }
    std::atomic<std::uint32_t> refs{0};
    std::atomic<int> live{0};
};

class HostTracer : public oxa::ITracer {
public:
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) override {
        *out = nullptr;
        if (iid != 0 && iid != 0x6ef3329bu) return kNoInterface;
        *out = static_cast<oxa::ITracer*>(this);
        AddRef();
        return oxa::sOk;
    }
    oxa::result_t CreateMessage(TraceLevel, char** buffer, std::uint32_t size) override {
        *buffer = static_cast<char*>(std::realloc(*buffer, size));
        return *buffer ? oxa::sOk : static_cast<oxa::result_t>(0x80000041u);
    }
    oxa::result_t WriteMessage(char* buffer, std::int32_t length) override {
        std::printf("trace: %.*s\n", static_cast<int>(length), buffer);
        std::free(buffer);
        return oxa::sOk;
    }
    std::atomic<std::uint32_t> refs{0};
};

class HostLocator : public oxa::IServiceLocator {
public:
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) override {
        *out = nullptr;
        if (iid != 0 && iid != 0x84b5bc07u) return kNoInterface;
        *out = static_cast<oxa::IServiceLocator*>(this);
        AddRef();
        return oxa::sOk;
    }
    oxa::result_t GetInterface(oxa::iid_t iid, oxa::clsid_t, void** out) override {
        if (iid == 0x9cca5603u) return allocator.QueryInterface(iid, out);
        if (iid == 0x6ef3329bu) return tracer.QueryInterface(iid, out);
        *out = nullptr;
        return kNoInterface;
    }
    std::atomic<std::uint32_t> refs{0};
    HostAllocator allocator;
    HostTracer tracer;
};

// A listener of the data-changed events in the host.
class DataChangedSink : public vlt::bl::IDataChangedEvents {
public:
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    oxa::result_t QueryInterface(oxa::iid_t, void** out) override {
        *out = nullptr;
        return kNoInterface;
    }
    oxa::result_t OnDataChanged() override {
        ++calls;
        return oxa::sOk;
    }
    std::atomic<std::uint32_t> refs{0};
    int calls = 0;
};

void CheckRow(oxa::GetObjectFactoryFn getFactory, HostLocator& locator, const Row& row) {
    oxa::IObjectFactory* factory = reinterpret_cast<oxa::IObjectFactory*>(&factory);  // not null
    const oxa::result_t r = getFactory(&locator, row.clsid, &factory);
    if (!row.built) {
        Expect("declined class id", row.clsid, r, kNotImplemented);
        Expect("declined class id leaves a null factory", row.clsid, factory == nullptr, 1);
        return;
    }
    Expect("served class id", row.clsid, r, 0);
    if (r < 0 || !factory) return;
    for (const oxa::iid_t iid : {0u, kObjectFactoryIid}) {
        void* face = nullptr;
        Expect("factory answers its interface", row.clsid, factory->QueryInterface(iid, &face), 0);
        if (face) static_cast<oxa::IObject*>(face)->Release();
    }
    // Every id of the class gives an object; an id of another class gives none.
    for (const std::uint32_t iid : row.iids) {
        if (iid == 0) continue;
        void* object = nullptr;
        Expect("object of an id of the class", row.clsid, factory->CreateInstance(&locator, iid, &object),
               row.creation);
        Expect("an object exactly when made", row.clsid, object != nullptr, row.creation == 0);
        if (object) static_cast<oxa::IObject*>(object)->Release();
    }
    void* other = &other;
    Expect("object of another class's id", row.clsid, factory->CreateInstance(&locator, 0x13c744b2u, &other),
           row.creation == 0 ? kNoInterface : row.creation);
    if (row.creation == 0) Expect("no object for another class's id", row.clsid, other == nullptr, 1);
    factory->Release();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <path of libvlt.so>\n", argv[0]);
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

    HostLocator locator;
    Expect("nothing alive after loading", 0, canUnload(), 0);
    for (const Row& row : kRows) CheckRow(getFactory, locator, row);
    for (const std::uint32_t clsid : {0u, 0x27c14243u, 0xffffffffu}) {
        oxa::IObjectFactory* factory = reinterpret_cast<oxa::IObjectFactory*>(&factory);
        Expect("class id outside the table", clsid, getFactory(&locator, clsid, &factory), kNotImplemented);
        Expect("class id outside the table leaves a null factory", clsid, factory == nullptr, 1);
    }
    Expect("every object and factory released", 0, canUnload(), 0);
    Expect("every block given back", 0, locator.allocator.live.load(), 0);

    // A held factory keeps the module, and so does an object after its factory has gone.
    oxa::IObjectFactory* factory = nullptr;
    Expect("factory of the data-changed dispatcher", 0x6fe3722cu, getFactory(&locator, 0x6fe3722cu, &factory), 0);
    Expect("a held factory keeps the module", 0, canUnload(), 1);
    if (factory) {
        vlt::bl::IDataChangedEventsSubscription* subscription = nullptr;
        Expect("dispatcher", 0x6fe3722cu,
               factory->CreateInstance(&locator, 0x8ac32bcfu, reinterpret_cast<void**>(&subscription)), 0);
        factory->Release();
        Expect("a live object keeps the module", 0, canUnload(), 1);
        if (subscription) {
            vlt::bl::IDataChangedEvents* event = nullptr;
            Expect("event face", 0x6fe3722cu,
                   subscription->QueryInterface(0x66961615u, reinterpret_cast<void**>(&event)), 0);
            DataChangedSink sink;
            Expect("subscribe", 0x6fe3722cu, subscription->Subscribe(&sink), 0);
            if (event) {
                Expect("event", 0x6fe3722cu, event->OnDataChanged(), 0);
                event->Release();
            }
            Expect("the sink heard the event", 0x6fe3722cu, sink.calls, 1);
            subscription->Release();
            Expect("the last release gives the sink back", 0x6fe3722cu, sink.refs.load(), 0);
        }
    }
    Expect("released: the module may go", 0, canUnload(), 0);
    Expect("every block given back", 0, locator.allocator.live.load(), 0);
    Expect("the module holds no service of the host", 0,
           locator.refs.load() + locator.allocator.refs.load() + locator.tracer.refs.load(), 0);

#if !defined(__SANITIZE_THREAD__)
    dlclose(module);
#else
    // ThreadSanitizer runs a module's exit-time destructors at process exit even when the
    // module was closed before; keeping it mapped avoids calling into unmapped code.
    (void)module;
#endif
    if (g_mismatches == 0) std::printf("vault_module_host: all checks passed\n");
    return g_mismatches == 0 ? 0 : 1;
}
