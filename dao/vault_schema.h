#pragma once

#include <array>
#include <string>

#include <boost/uuid/uuid.hpp>

namespace vlt::dao {

class Database;
class AccountsDatabase;
class BookmarksDatabase;
class IdentitiesDatabase;
class SecureMemosDatabase;
class AddressesDatabase;
class BankCardsDatabase;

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

// The schema creation of a data-access object: the common tables (entries,
// entry_keyvalues, groups) on connection, its own connection, then each record database's
// CreateTables in turn (accounts, bookmarks, identities, secure memos, addresses, bank
// cards): its tables, then its root groups through its group creation when its root-group
// lookup finds none. Every statement runs on its own; failures propagate (SQLite3Exception,
// or DaoExclusiveLockException while another connection owns the exclusive lock) and leave
// what was created before.
void CreateVaultSchema(Database& connection, AccountsDatabase& accounts, BookmarksDatabase& bookmarks,
                       IdentitiesDatabase& identities, SecureMemosDatabase& secureMemos, AddressesDatabase& addresses,
                       BankCardsDatabase& bankCards);

// The same on a bare connection, through record databases made over it for the call (with a
// notification center of their own and no journal): the schema and root groups that a
// data-access object over connection creates.
void CreateVaultSchema(Database& connection);

}  // namespace vlt::dao
