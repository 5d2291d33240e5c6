// The registration table of the vault's remoted interfaces, in the order in which the
// module's proxy/stub factory registry inserts them.
#include <initializer_list>

#include "bl/iapp_account_context.h"
#include "bl/iapp_account_group_context.h"
#include "bl/idatabase.h"
#include "bl/idatabase_context.h"
#include "bl/iidentity_context.h"
#include "bl/isearch_context.h"
#include "bl/isecure_memo_context.h"
#include "bl/isecure_memo_group_context.h"
#include "bl/iweb_account_context.h"
#include "bl/iweb_account_group_context.h"
#include "bl/iweb_account_icon_context.h"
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
    };
    return {kRows.begin(), kRows.size()};
}

}  // namespace vlt::meta
