// The vault metadata module's proxy/stub factories object: a proxy/stub factory registry
// with one entry per remoted vault interface, whose factory is made on the first request
// for its interface id. A host adds it to its process-wide registry.
#pragma once

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/source/system/source/ps_factory_registry_base.h"

namespace vlt::meta {

class VltBlMetaInfoProxyStubFactories : public oxa::PSFactoryRegistryBase {
public:
    using interfaces = oxa::interface_list<oxa::IPSFactoryRegistry2, oxa::IPSFactoryRegistry>;
    using creation_policy = oxa::LocatorObjectFactory;

    explicit VltBlMetaInfoProxyStubFactories(oxa::IServiceLocator* locator);

    // Second construction step: creates the lock and inserts the rows of the module's
    // registration table in order; an id present already (0x8000004d) stops it.
    oxa::result_t FinishConstruction();
};

}  // namespace vlt::meta
