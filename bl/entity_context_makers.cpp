#include "bl/entity_context_makers.h"

#include "bl/account_group_context_impl.h"
#include "bl/app_account_context_impl.h"
#include "bl/create_context.h"
#include "bl/identity_context_impl.h"
#include "bl/search_context_impl.h"
#include "bl/secure_memo_context_impl.h"
#include "bl/secure_memo_group_context_impl.h"
#include "bl/web_account_context_impl.h"
#include "bl/web_account_icon_context_impl.h"

namespace vlt::bl {

namespace {

// The context Impl over I, bound to the distributor, as its primary face.
template <class I, class Impl>
oxa::objptr_t<oxa::IObject> MakeEntityContext(oxa::IServiceLocator* serviceLocator,
                                              IDatabaseDistributor* databaseDistributor,
                                              const boost::shared_ptr<helpers::DaoKeeper>&) {
    const oxa::objptr_t<Impl> context = CreateContext<I, Impl>(serviceLocator, databaseDistributor);
    return oxa::objptr_t<oxa::IObject>(static_cast<I*>(context.get()));
}

oxa::objptr_t<oxa::IObject> MakeSearchEngine(oxa::IServiceLocator* serviceLocator,
                                             IDatabaseDistributor* databaseDistributor,
                                             const boost::shared_ptr<helpers::DaoKeeper>& daoKeeper) {
    const oxa::objptr_t<SearchEngine> engine = CreateContext<ISearchContext, SearchEngine>(serviceLocator,
                                                                                          databaseDistributor);
    engine->SetDaoKeeper(daoKeeper);
    return oxa::objptr_t<oxa::IObject>(static_cast<ISearchContext*>(engine.get()));
}

}  // namespace

// Each context kind is listed here once its implementation is part of the library, as
// MakeEntityContext<I, Impl> (the search engine as MakeSearchEngine, which also gives it the
// keeper). Until then the kind's row stays null.
const EntityContextMakers& GetEntityContextMakers() {
    static const EntityContextMakers makers = {
        &MakeEntityContext<IWebAccountContext, WebAccountContextImpl>,
        &MakeEntityContext<IWebAccountIconContext, WebAccountIconContextImpl>,
        &MakeEntityContext<IWebAccountGroupContext, WebAccountGroupContextImpl>,
        &MakeEntityContext<IAppAccountContext, AppAccountContextImpl>,
        &MakeEntityContext<IAppAccountGroupContext, AppAccountGroupContextImpl>,
        &MakeEntityContext<ISecureMemoContext, SecureMemoContextImpl>,
        &MakeEntityContext<ISecureMemoGroupContext, SecureMemoGroupContextImpl>,
        &MakeEntityContext<IIdentityContext, IdentityContextImpl>,
        &MakeSearchEngine,
    };
    return makers;
}

}  // namespace vlt::bl
