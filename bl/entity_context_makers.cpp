#include "bl/entity_context_makers.h"

namespace vlt::bl {

// Each context kind is listed here once its implementation is part of the library, as a
// function that calls CreateContext<I, Impl> (bl/create_context.h) and returns the
// context's primary face; the search engine's maker also gives the engine the keeper.
// Until then the kind's row stays null.
const EntityContextMakers& GetEntityContextMakers() {
    static const EntityContextMakers makers = {
        nullptr,  // WebAccount:      IWebAccountContext, WebAccountContextImpl
        nullptr,  // WebAccountIcon:  IWebAccountIconContext, WebAccountIconContextImpl
        nullptr,  // WebAccountGroup: IWebAccountGroupContext, WebAccountGroupContextImpl
        nullptr,  // AppAccount:      IAppAccountContext, AppAccountContextImpl
        nullptr,  // AppAccountGroup: IAppAccountGroupContext, AppAccountGroupContextImpl
        nullptr,  // SecureMemo:      ISecureMemoContext, SecureMemoContextImpl
        nullptr,  // SecureMemoGroup: ISecureMemoGroupContext, SecureMemoGroupContextImpl
        nullptr,  // Identity:        IIdentityContext, IdentityContextImpl
        nullptr,  // Search:          ISearchContext, SearchEngine
    };
    return makers;
}

}  // namespace vlt::bl
