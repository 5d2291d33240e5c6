// The proxy/stub creators of the vault's remoted interfaces, one record per interface.
//
// Each interface's <interface>_ps.cpp defines its proxy and stub classes (in
// vlt::bl::<Interface>_PSDeclarations, with the remoting layer's ProxyFor/StubBase) and
// the getter of its record below, e.g.
//
//   const oxa::remoting::PSCreatorTable& DatabasePSDeclarations() {
//       return PSDeclarationsOf<IDatabase_Proxy, IDatabase_Stub>();
//   }
//
// The registry object of the module (ps_table.cpp) lists one row per interface, whose
// factory creator is CreateVaultPSFactory<Getter>.
#pragma once

#include <span>

#include "oxa/ipsfactory.h"
#include "oxa/iservice_locator.h"
#include "oxa/remoting/ps_factory.h"

namespace vlt::meta {

// The records, in the order of the module's registration table.
const oxa::remoting::PSCreatorTable& ContextTransactionPSDeclarations();                     // 0x95b1106d
const oxa::remoting::PSCreatorTable& SecureMemoContextPSDeclarations();                      // 0x3b4d21c6
const oxa::remoting::PSCreatorTable& SecureMemoGroupContextPSDeclarations();                 // 0xa9379310
const oxa::remoting::PSCreatorTable& WebAccountContextPSDeclarations();                      // 0x246a6ab7
const oxa::remoting::PSCreatorTable& WebAccountIconContextPSDeclarations();                  // 0xc702c8e2
const oxa::remoting::PSCreatorTable& WebAccountGroupContextPSDeclarations();                 // 0xd1c8dba8
const oxa::remoting::PSCreatorTable& AppAccountContextPSDeclarations();                      // 0xe4958994
const oxa::remoting::PSCreatorTable& AppAccountGroupContextPSDeclarations();                 // 0xe6018309
const oxa::remoting::PSCreatorTable& IdentityContextPSDeclarations();                        // 0x6e139d35
const oxa::remoting::PSCreatorTable& SearchContextPSDeclarations();                          // 0x56e8aca0
const oxa::remoting::PSCreatorTable& DatabaseContextPSDeclarations();                        // 0x175a66ab
const oxa::remoting::PSCreatorTable& DatabasePSDeclarations();                               // 0x13c744b2
const oxa::remoting::PSCreatorTable& DatabaseLockEventPSDeclarations();                      // 0x74f9d8c9
const oxa::remoting::PSCreatorTable& DatabaseLockEventSubscriptionPSDeclarations();          // 0x827061de
const oxa::remoting::PSCreatorTable& LocalDatabaseStateEventPSDeclarations();                // 0x59a3dc0a
const oxa::remoting::PSCreatorTable& LocalDatabaseStateEventSubscriptionPSDeclarations();    // 0xc81b6bc9
const oxa::remoting::PSCreatorTable& DataChangedEventsPSDeclarations();                      // 0x66961615
const oxa::remoting::PSCreatorTable& DataChangedEventsSubscriptionPSDeclarations();          // 0x8ac32bcf
const oxa::remoting::PSCreatorTable& SynchronizationContextPSDeclarations();                 // 0x5a658bfc
const oxa::remoting::PSCreatorTable& SynchronizationStatusEventPSDeclarations();             // 0x00a72cd3
const oxa::remoting::PSCreatorTable& SynchronizationStatusEventSubscriptionPSDeclarations(); // 0x57d7548f
const oxa::remoting::PSCreatorTable& NimbRegistrationPSDeclarations();                       // 0xae9b6484
const oxa::remoting::PSCreatorTable& RegistrationStatusEventPSDeclarations();                // 0xca388f30
const oxa::remoting::PSCreatorTable& RegistrationStatusEventSubscriptionPSDeclarations();     // 0x1d0a036c
const oxa::remoting::PSCreatorTable& AccountStatusEventPSDeclarations();                     // 0x098ad0c1
const oxa::remoting::PSCreatorTable& AccountStatusEventSubscriptionPSDeclarations();          // 0x222dec7c

// The one record of the proxy class P and the stub class S of an interface.
template <class P, class S>
const oxa::remoting::PSCreatorTable& PSDeclarationsOf() noexcept {
    static constexpr oxa::remoting::PSCreatorTable kTable = oxa::remoting::MakePSCreatorTable<P, S>();
    return kTable;
}

using PSDeclarationsGetter = const oxa::remoting::PSCreatorTable& (*)();

// The factory creator of one registration row: a new proxy/stub factory bound to the
// interface's record (one reference in *out).
template <PSDeclarationsGetter Getter>
oxa::result_t CreateVaultPSFactory(oxa::IServiceLocator* locator, oxa::IPSFactory** out) noexcept {
    return oxa::remoting::CreatePSFactory(locator, Getter(), out);
}

// One row of the module's registration table.
struct VaultPSRow {
    oxa::iid_t iid;
    oxa::result_t (*creator)(oxa::IServiceLocator* locator, oxa::IPSFactory** out);
};

// The rows in registration order (ps_table.cpp). An interface has its row once its proxy
// and stub are built.
std::span<const VaultPSRow> VaultPSTable() noexcept;

}  // namespace vlt::meta
