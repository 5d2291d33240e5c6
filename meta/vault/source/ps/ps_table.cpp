// The registration table of the vault's remoted interfaces, in the order in which the
// module's proxy/stub factory registry inserts them.
#include <initializer_list>

#include "bl/iapp_account_context.h"
#include "bl/iapp_account_group_context.h"
#include "bl/idatabase.h"
#include "bl/idatabase_context.h"
#include "bl/iidentity_context.h"
#include "bl/inimb_registration.h"
#include "bl/isearch_context.h"
#include "bl/isecure_memo_context.h"
#include "bl/isecure_memo_group_context.h"
#include "bl/isynchronization_context.h"
#include "bl/iweb_account_context.h"
#include "bl/iweb_account_group_context.h"
#include "bl/iweb_account_icon_context.h"
#include "bl/vault_events.h"
#include "vault_ps_common.h"

namespace vlt::meta {

std::span<const VaultPSRow> VaultPSTable() noexcept {
    static constexpr std::initializer_list<VaultPSRow> kRows = {
        {oxa::iid_of<bl::IContextTransaction>, &CreateVaultPSFactory<&ContextTransactionPSDeclarations>},
        {oxa::iid_of<bl::ISecureMemoContext>, &CreateVaultPSFactory<&SecureMemoContextPSDeclarations>},
        {oxa::iid_of<bl::ISecureMemoGroupContext>, &CreateVaultPSFactory<&SecureMemoGroupContextPSDeclarations>},
        {oxa::iid_of<bl::IWebAccountContext>, &CreateVaultPSFactory<&WebAccountContextPSDeclarations>},
        {oxa::iid_of<bl::IWebAccountIconContext>, &CreateVaultPSFactory<&WebAccountIconContextPSDeclarations>},
        {oxa::iid_of<bl::IWebAccountGroupContext>, &CreateVaultPSFactory<&WebAccountGroupContextPSDeclarations>},
        {oxa::iid_of<bl::IAppAccountContext>, &CreateVaultPSFactory<&AppAccountContextPSDeclarations>},
        {oxa::iid_of<bl::IAppAccountGroupContext>, &CreateVaultPSFactory<&AppAccountGroupContextPSDeclarations>},
        {oxa::iid_of<bl::IIdentityContext>, &CreateVaultPSFactory<&IdentityContextPSDeclarations>},
        {oxa::iid_of<bl::ISearchContext>, &CreateVaultPSFactory<&SearchContextPSDeclarations>},
        {oxa::iid_of<bl::IDatabaseContext>, &CreateVaultPSFactory<&DatabaseContextPSDeclarations>},
        {oxa::iid_of<bl::IDatabase>, &CreateVaultPSFactory<&DatabasePSDeclarations>},
        {oxa::iid_of<bl::IDatabaseLockEvent>, &CreateVaultPSFactory<&DatabaseLockEventPSDeclarations>},
        {oxa::iid_of<bl::IDatabaseLockEventSubscription>,
         &CreateVaultPSFactory<&DatabaseLockEventSubscriptionPSDeclarations>},
        {oxa::iid_of<bl::ILocalDatabaseStateEvent>, &CreateVaultPSFactory<&LocalDatabaseStateEventPSDeclarations>},
        {oxa::iid_of<bl::ILocalDatabaseStateEventSubscription>,
         &CreateVaultPSFactory<&LocalDatabaseStateEventSubscriptionPSDeclarations>},
        {oxa::iid_of<bl::IDataChangedEvents>, &CreateVaultPSFactory<&DataChangedEventsPSDeclarations>},
        {oxa::iid_of<bl::IDataChangedEventsSubscription>,
         &CreateVaultPSFactory<&DataChangedEventsSubscriptionPSDeclarations>},
        {oxa::iid_of<bl::ISynchronizationContext>, &CreateVaultPSFactory<&SynchronizationContextPSDeclarations>},
        {oxa::iid_of<bl::ISynchronizationStatusEvent>,
         &CreateVaultPSFactory<&SynchronizationStatusEventPSDeclarations>},
        {oxa::iid_of<bl::ISynchronizationStatusEventSubscription>,
         &CreateVaultPSFactory<&SynchronizationStatusEventSubscriptionPSDeclarations>},
        {oxa::iid_of<bl::INimbRegistration>, &CreateVaultPSFactory<&NimbRegistrationPSDeclarations>},
        {oxa::iid_of<bl::IRegistrationStatusEvent>, &CreateVaultPSFactory<&RegistrationStatusEventPSDeclarations>},
        {oxa::iid_of<bl::IRegistrationStatusEventSubscription>,
         &CreateVaultPSFactory<&RegistrationStatusEventSubscriptionPSDeclarations>},
        {oxa::iid_of<bl::IAccountStatusEvent>, &CreateVaultPSFactory<&AccountStatusEventPSDeclarations>},
        {oxa::iid_of<bl::IAccountStatusEventSubscription>,
         &CreateVaultPSFactory<&AccountStatusEventSubscriptionPSDeclarations>},
    };
    return {kRows.begin(), kRows.size()};
}

}  // namespace vlt::meta
