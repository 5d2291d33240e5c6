#include "database_ps.h"

#include "locked_call_allocator.h"
#include "vault_ps_common.h"

namespace vlt::meta {

namespace {

// The database's proxy takes its memory, and so the buffers of its calls (which carry the
// master password), from the locked allocator instead of the process allocator.
oxa::result_t CreateDatabaseProxy(const oxa::remoting::ProxyCreationContext& context, void** out) noexcept {
    oxa::remoting::ProxyCreationContext locked = context;
    locked.allocator = &LockedCallAllocator::Instance();
    return oxa::remoting::detail::ProxyObject<bl::IDatabase_PSDeclarations::IDatabase_Proxy>::Create(locked, out);
}

}  // namespace

const oxa::remoting::PSCreatorTable& DatabasePSDeclarations() {
    using namespace vlt::bl::IDatabase_PSDeclarations;
    static constexpr oxa::remoting::PSCreatorTable kTable = {
        &CreateDatabaseProxy, &oxa::remoting::detail::StubObject<IDatabase_Stub>::Create, oxa::iid_of<bl::IDatabase>};
    return kTable;
}

}  // namespace vlt::meta
