#include "cloud_account_events_ps.h"

#include "vault_ps_common.h"

namespace vlt::meta {

const oxa::remoting::PSCreatorTable& RegistrationStatusEventPSDeclarations() {
    using namespace bl::IRegistrationStatusEvent_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IRegistrationStatusEvent_Proxy, IRegistrationStatusEvent_Stub>();
    return kTable;
}

const oxa::remoting::PSCreatorTable& RegistrationStatusEventSubscriptionPSDeclarations() {
    using namespace bl::IRegistrationStatusEventSubscription_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IRegistrationStatusEventSubscription_Proxy,
                                          IRegistrationStatusEventSubscription_Stub>();
    return kTable;
}

const oxa::remoting::PSCreatorTable& AccountStatusEventPSDeclarations() {
    using namespace bl::IAccountStatusEvent_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IAccountStatusEvent_Proxy, IAccountStatusEvent_Stub>();
    return kTable;
}

const oxa::remoting::PSCreatorTable& AccountStatusEventSubscriptionPSDeclarations() {
    using namespace bl::IAccountStatusEventSubscription_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable =
        oxa::remoting::MakePSCreatorTable<IAccountStatusEventSubscription_Proxy,
                                          IAccountStatusEventSubscription_Stub>();
    return kTable;
}

}  // namespace vlt::meta
