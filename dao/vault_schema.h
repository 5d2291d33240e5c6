#pragma once

#include <array>
#include <string>

#include <boost/uuid/uuid.hpp>

namespace vlt::dao {

class Database;

// The vault's layout: 24 tables, created with CREATE TABLE IF NOT EXISTS in a fixed order
// (no schema version, no index, no ALTER, no DROP), and the fixed root group of six record
// families.

// The fixed root-group GUIDs (parsed case-insensitively; stored in lower case).
const boost::uuids::uuid& RootWebAccountGroupGuid();
const boost::uuids::uuid& RootAppAccountGroupGuid();
const boost::uuids::uuid& RootBookmarkGroupGuid();
const boost::uuids::uuid& RootSecureMemoGroupGuid();
const boost::uuids::uuid& RootAddressGroupGuid();
const boost::uuids::uuid& RootBankCardGroupGuid();

// The name of every root group.
extern const std::string kRootGroupName;

// The 24 creation statements in creation order, as the table builder writes them.
std::array<std::string, 24> VaultTableStatements();

// Creates the tables of the common part and of each record database in turn (accounts,
// bookmarks, identities, secure memos, addresses, bank cards), each database's root groups
// right after its tables when they are missing. Every statement runs on its own; failures
// propagate (SQLite3Exception, or DaoExclusiveLockException while another connection owns
// the exclusive lock) and leave what was created before.
void CreateVaultSchema(Database& connection);

}  // namespace vlt::dao
