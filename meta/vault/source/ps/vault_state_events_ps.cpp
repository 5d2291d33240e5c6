#include "vault_state_events_ps.h"

#include "vault_ps_common.h"

namespace vlt::meta {

const oxa::remoting::PSCreatorTable& DatabaseLockEventPSDeclarations() {
    using namespace bl::IDatabaseLockEvent_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IDatabaseLockEvent_Proxy, IDatabaseLockEvent_Stub>();
    return kTable;
}

const oxa::remoting::PSCreatorTable& DatabaseLockEventSubscriptionPSDeclarations() {
    using namespace bl::IDatabaseLockEventSubscription_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IDatabaseLockEventSubscription_Proxy, IDatabaseLockEventSubscription_Stub>();
    return kTable;
}

const oxa::remoting::PSCreatorTable& LocalDatabaseStateEventPSDeclarations() {
    using namespace bl::ILocalDatabaseStateEvent_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<ILocalDatabaseStateEvent_Proxy, ILocalDatabaseStateEvent_Stub>();
    return kTable;
}

const oxa::remoting::PSCreatorTable& LocalDatabaseStateEventSubscriptionPSDeclarations() {
    using namespace bl::ILocalDatabaseStateEventSubscription_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<ILocalDatabaseStateEventSubscription_Proxy, ILocalDatabaseStateEventSubscription_Stub>();
    return kTable;
}

const oxa::remoting::PSCreatorTable& DataChangedEventsPSDeclarations() {
    using namespace bl::IDataChangedEvents_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IDataChangedEvents_Proxy, IDataChangedEvents_Stub>();
    return kTable;
}

const oxa::remoting::PSCreatorTable& DataChangedEventsSubscriptionPSDeclarations() {
    using namespace bl::IDataChangedEventsSubscription_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IDataChangedEventsSubscription_Proxy, IDataChangedEventsSubscription_Stub>();
    return kTable;
}

}  // namespace vlt::meta
