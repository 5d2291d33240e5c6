#include "bl/web_account_icon_context_impl.h"

#include "bl/account_base_operations_impl.h"
#include "bl/base_operations.h"
#include "bl/guarded_context_frame.h"
#include "dao/iaccounts_database.h"

namespace vlt::bl {

namespace {

using WebAccounts = helpers::BaseOperations<helpers::WebAccountEntityOperations>;

}  // namespace

WebAccountIconContextImpl::WebAccountIconContextImpl(oxa::IServiceLocator* serviceLocator)
    : ContextBase<IWebAccountIconContext, WebAccountIconContextImpl>(serviceLocator) {
    Trace(GetTracer(), oxa::ITracer::kDebug, VLT_BL_TRACE_SITE, "WebAccountIconContextImpl::WebAccountIconContextImpl");
}

oxa::result_t WebAccountIconContextImpl::SetWebAccountIcon(const oxa::guid_t& accountGuid,
                                                           const oxa::types::byte_vector_t& icon) {
    return RunGuarded(
        *this, VLT_BL_TRACE_SITE, "WebAccountIconContextImpl::SetWebAccountIcon",
        [&] {
            const boost::shared_ptr<vlt::dao::IAccountsDatabase> database =
                RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
            entity::WebAccountEntity account;
            if (WebAccounts::GetEntity(database, accountGuid, account) < 0) return oxa::eNotFound;
            account.icon = icon;
            ThrowIfFailed(WebAccounts::UpdateEntity(database, account));
            return oxa::sOk;
        },
        "WebAccountIconContextImpl::UpdateWebAccount");
}

}  // namespace vlt::bl
