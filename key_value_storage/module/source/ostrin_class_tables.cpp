#include "ostrin_class_tables.h"

#include "key_value_storage/host_resolver.h"
#include "key_value_storage/key_value_storage_class_table.h"
#include "key_value_storage/system_information_impl.h"
#include "oxa/source/system/source/class_id_tables.h"
#include "persistent_queue/sqlite_factory.h"

namespace ostrin {

namespace {

oxa::result_t NotServed(oxa::IObjectFactory** out) noexcept {
  *out = nullptr;
  return oxa::eNotImplemented;
}

// The lookup of a component that is not part of the system yet. Its row stays in place
// so that the order of the chain is that of the finished module; the component's own
// lookup replaces this one when it is built.
oxa::result_t NotBuiltYet(oxa::IServiceLocator*, oxa::clsid_t, oxa::IObjectFactory** out) {
  return NotServed(out);
}

// Class ids of the unbuilt rows, for reference when their components arrive:
//  7 file information extractor 0x4c090ac5; 8 shared file accessor 0xcfe29d72;
//  9 file signature verifier 0x6fa1ce12, then catalogue caches 0x9d675d91, 0xfa94a931;
// 10 SHA-256 hash provider 0xbc40d42b; 11 format recognizer 0x7e38cec9;
// 12 URL normalizer 0x2bceb3a9; 13 DNS resolvers 0xe8e3bd9c, 0xf092c894;
// 14 HTTP client factories 0x5284bbc5, 0x69dcd555; 15 DNS resolver cache 0x6c3802c3
// (one static factory), 0x89a14d89; 16 secure transport 0xd7eb7d14; 17 proxy detection
// 0x38255634, 0xb4cb1e28; 18 wireless network information 0xe9117943; 19 network
// information 0x618fa0f7; 22 squeezed container reader 0xf8a6f064; 24 legacy object
// proxy 0x025856de, 0x119ee611, 0x20318c3d, 0x311e10a1, 0x325e6bc8, 0x621f0cf0,
// 0x75dbfb2a, 0x869ef196, 0xd008f851 (which first fetch the legacy framework's root
// object, service 0xef9425bb, into a module-wide slot; a failure there ends the search).
constexpr ClassIdLookupRow kLookups[kClassIdLookupCount] = {
    {"serialization services", oxa::services::GetSerializationObjectFactory, true},
    {"framework core services", oxa::services::GetCoreServicesObjectFactory, true},
    {"core remoting proxy/stub registry", oxa::services::GetRemotingObjectFactory, true},
    {"root service locator", oxa::services::GetRootLocatorObjectFactory, true},
    {"key-value storage", data_storage::GetObjectFactory, true},
    {"persistent queue", persistent_queue::GetObjectFactory, true},
    {"file information", NotBuiltYet, false},
    {"shared file accessor", NotBuiltYet, false},
    {"file signature verifier and catalogue caches", NotBuiltYet, false},
    {"SHA-256 hash provider", NotBuiltYet, false},
    {"format recognizer", NotBuiltYet, false},
    {"URL normalizer", NotBuiltYet, false},
    {"DNS forward and reverse resolvers", NotBuiltYet, false},
    {"HTTP client factories", NotBuiltYet, false},
    {"DNS resolver cache", NotBuiltYet, false},
    {"secure transport", NotBuiltYet, false},
    {"proxy detection", NotBuiltYet, false},
    {"wireless network information", NotBuiltYet, false},
    {"network information", NotBuiltYet, false},
    {"host resolver", dns_client::GetObjectFactory, true},
    {"system information", system_services::GetObjectFactory, true},
    {"squeezed container reader", NotBuiltYet, false},
    {"services module registries", GetOwnRegistriesObjectFactory, true},
    {"legacy object proxy", NotBuiltYet, false},
};

}  // namespace

const ClassIdLookupRow* ClassIdLookups() noexcept { return kLookups; }

oxa::result_t GetModuleObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out) {
  return AskLookups(kLookups, kClassIdLookupCount, locator, clsid, out);
}

}  // namespace ostrin
