#include "synchronization_ps.h"

#include "vault_ps_common.h"

namespace vlt::meta {

const oxa::remoting::PSCreatorTable& SynchronizationContextPSDeclarations() {
    using namespace bl::ISynchronizationContext_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<ISynchronizationContext_Proxy, ISynchronizationContext_Stub>();
    return kTable;
}

const oxa::remoting::PSCreatorTable& SynchronizationStatusEventPSDeclarations() {
    using namespace bl::ISynchronizationStatusEvent_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<ISynchronizationStatusEvent_Proxy, ISynchronizationStatusEvent_Stub>();
    return kTable;
}

const oxa::remoting::PSCreatorTable& SynchronizationStatusEventSubscriptionPSDeclarations() {
    using namespace bl::ISynchronizationStatusEventSubscription_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<ISynchronizationStatusEventSubscription_Proxy,
                                          ISynchronizationStatusEventSubscription_Stub>();
    return kTable;
}

}  // namespace vlt::meta
