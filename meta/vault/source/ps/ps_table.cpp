// The registration table of the vault's remoted interfaces, in the order in which the
// module's proxy/stub factory registry inserts them.
#include <initializer_list>

#include "vault_ps_common.h"

namespace vlt::meta {

std::span<const VaultPSRow> VaultPSTable() noexcept {
    static constexpr std::initializer_list<VaultPSRow> kRows = {
    };
    return {kRows.begin(), kRows.size()};
}

}  // namespace vlt::meta
