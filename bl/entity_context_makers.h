#pragma once

#include <array>
#include <cstddef>

#include <boost/shared_ptr.hpp>

#include "bl/dao_keeper.h"
#include "bl/idatabase_distributor.h"
#include "oxa/iservice_locator.h"
#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// The entity contexts of the database context, in the order in which it creates them.
namespace entity_context_kind {
enum Type {
    WebAccount = 0,
    WebAccountIcon,
    WebAccountGroup,
    AppAccount,
    AppAccountGroup,
    SecureMemo,
    SecureMemoGroup,
    Identity,
    Search,
};
inline constexpr std::size_t kCount = Search + 1;
}  // namespace entity_context_kind

// Makes the context of one kind with the service locator, bound to the distributor (the
// search engine also gets the keeper, which it reads directly), and returns its primary
// face holding the one reference. Failures leave as exceptions, and no context stays alive.
using EntityContextMaker = oxa::objptr_t<oxa::IObject> (*)(oxa::IServiceLocator* serviceLocator,
                                                            IDatabaseDistributor* databaseDistributor,
                                                            const boost::shared_ptr<helpers::DaoKeeper>& daoKeeper);

// One maker per kind, indexed by entity_context_kind; a null maker: the kind's context is
// not available, and the database context answers 0x80000043 for it.
using EntityContextMakers = std::array<EntityContextMaker, entity_context_kind::kCount>;

// The makers of the contexts that the library builds (entity_context_makers.cpp).
const EntityContextMakers& GetEntityContextMakers();

}  // namespace vlt::bl
