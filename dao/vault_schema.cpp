#include "dao/vault_schema.h"

#include <sqlite3.h>

#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "dao/column_text.h"
#include "dao/database.h"
#include "dao/schema_rows.h"
#include "dao/sql_builders.h"

namespace vlt::dao {

const std::string kRootGroupName = "Root";

namespace {

// The group rows' links: entries.entry_table of every group, and groups.group_table, the
// table of the entries that the family's groups hold.
constexpr const char* kGroupsEntryTable = "groups";

std::string Quote(const std::string& text) { return "'" + dao_details::EscapeQuotes(text) + "'"; }

bool Exists(Database& connection, const std::string& groupTable, const boost::uuids::uuid& guid) {
    const std::string sql = "SELECT groups.guid FROM groups WHERE ((groups.guid==" + Quote(GuidToString(guid)) +
                            ")AND(groups.group_table==" + Quote(groupTable) + "))";
    sqlite3_wrapper::Statement statement = connection.Prepare(sql);
    return statement.Step() == SQLITE_ROW;
}

// Stores a root group as the family's group creation does: its entries row, its groups row
// and its row in the family's group table, with the null GUID as parent.
void EnsureRootGroup(Database& connection, const boost::uuids::uuid& guid, const std::string& memberTable,
                     const std::string& familyGroupTable, const char* accountType) {
    if (Exists(connection, memberTable, guid)) return;
    const std::string id = Quote(GuidToString(guid));
    const std::string now = DateTimeToString(boost::posix_time::second_clock::universal_time());
    connection.Execute("INSERT INTO entries(guid,entry_table,date_modified,date_deleted,is_deleted,is_synchronized) "
                       "VALUES (" + id + "," + Quote(kGroupsEntryTable) + "," + Quote(now) + ",'','0','0')");
    connection.Execute("INSERT INTO groups(guid,group_table,name,comment,category) VALUES (" + id + "," +
                       Quote(memberTable) + "," + Quote(kRootGroupName) + ",'','0')");
    const std::string parent = Quote(GuidToString(boost::uuids::uuid{}));
    if (accountType) {
        connection.Execute("INSERT INTO " + familyGroupTable + "(guid,parent_group,account_type) VALUES (" + id + "," +
                           parent + "," + Quote(accountType) + ")");
    } else {
        connection.Execute("INSERT INTO " + familyGroupTable + "(guid,parent_group) VALUES (" + id + "," + parent + ")");
    }
}

template <typename Row>
std::string StatementOf() {
    dao_details::CreateTableBuilder builder(dao_details::CreateTableBuilder::kIfNotExists);
    Row row;
    row.ForEachField(builder);
    std::ostringstream text;
    builder.WriteTo(text);
    return text.str();
}

constexpr int kIfNotExists = dao_details::CreateTableBuilder::kIfNotExists;

}  // namespace

const boost::uuids::uuid& RootWebAccountGroupGuid() {
    static const boost::uuids::uuid guid = StringToGuid("45B4DAF6-A58D-4C68-ACC0-E8E8EB8BC2E3");
    return guid;
}
const boost::uuids::uuid& RootAppAccountGroupGuid() {
    static const boost::uuids::uuid guid = StringToGuid("2879627F-A072-48E6-AB8F-0C06A1427363");
    return guid;
}
const boost::uuids::uuid& RootBookmarkGroupGuid() {
    static const boost::uuids::uuid guid = StringToGuid("2CA10E1B-9744-4234-8C65-430B88BF4F54");
    return guid;
}
const boost::uuids::uuid& RootSecureMemoGroupGuid() {
    static const boost::uuids::uuid guid = StringToGuid("07C3CAE0-0F37-40AB-9180-6FE4A6DDE41B");
    return guid;
}
const boost::uuids::uuid& RootAddressGroupGuid() {
    static const boost::uuids::uuid guid = StringToGuid("f7e74635-0854-44f2-a430-6aff1a469de6");
    return guid;
}
const boost::uuids::uuid& RootBankCardGroupGuid() {
    static const boost::uuids::uuid guid = StringToGuid("c402a4ad-26dd-4e92-872b-643e822cc508");
    return guid;
}

std::array<std::string, 24> VaultTableStatements() {
    return {StatementOf<entries::Entry>(),          StatementOf<entries::EntryKeyValue>(),
            StatementOf<entries::Group>(),          StatementOf<accounts::Login>(),
            StatementOf<accounts::AccountLogin>(),  StatementOf<accounts::Account>(),
            StatementOf<accounts::WebSite>(),       StatementOf<accounts::UrlParts>(),
            StatementOf<accounts::Application>(),   StatementOf<accounts::AccountGroup>(),
            StatementOf<accounts::Icon>(),          StatementOf<bookmarks::Bookmark>(),
            StatementOf<bookmarks::BookmarkGroup>(), StatementOf<identities::Identity>(),
            StatementOf<identities::IdentitySection>(), StatementOf<identities::IdentityRecord>(),
            StatementOf<secure_memos::SecureMemo>(), StatementOf<secure_memos::SecureMemoGroup>(),
            StatementOf<addresses::Address>(),      StatementOf<addresses::AddressRecord>(),
            StatementOf<addresses::AddressGroup>(), StatementOf<bank_cards::BankCard>(),
            StatementOf<bank_cards::BankCardRecord>(), StatementOf<bank_cards::BankCardGroup>()};
}

void CreateVaultSchema(Database& connection) {
    connection.CreateTable(entries::Entry{}, kIfNotExists);
    connection.CreateTable(entries::EntryKeyValue{}, kIfNotExists);
    connection.CreateTable(entries::Group{}, kIfNotExists);

    connection.CreateTable(accounts::Login{}, kIfNotExists);
    connection.CreateTable(accounts::AccountLogin{}, kIfNotExists);
    connection.CreateTable(accounts::Account{}, kIfNotExists);
    connection.CreateTable(accounts::WebSite{}, kIfNotExists);
    connection.CreateTable(accounts::UrlParts{}, kIfNotExists);
    connection.CreateTable(accounts::Application{}, kIfNotExists);
    connection.CreateTable(accounts::AccountGroup{}, kIfNotExists);
    connection.CreateTable(accounts::Icon{}, kIfNotExists);
    EnsureRootGroup(connection, RootWebAccountGroupGuid(), accounts::Account::kTable, accounts::AccountGroup::kTable, "1");
    EnsureRootGroup(connection, RootAppAccountGroupGuid(), accounts::Account::kTable, accounts::AccountGroup::kTable, "0");

    connection.CreateTable(bookmarks::Bookmark{}, kIfNotExists);
    connection.CreateTable(bookmarks::BookmarkGroup{}, kIfNotExists);
    EnsureRootGroup(connection, RootBookmarkGroupGuid(), bookmarks::Bookmark::kTable,
                    bookmarks::BookmarkGroup::kTable, nullptr);

    connection.CreateTable(identities::Identity{}, kIfNotExists);
    connection.CreateTable(identities::IdentitySection{}, kIfNotExists);
    connection.CreateTable(identities::IdentityRecord{}, kIfNotExists);

    connection.CreateTable(secure_memos::SecureMemo{}, kIfNotExists);
    connection.CreateTable(secure_memos::SecureMemoGroup{}, kIfNotExists);
    EnsureRootGroup(connection, RootSecureMemoGroupGuid(), secure_memos::SecureMemo::kTable,
                    secure_memos::SecureMemoGroup::kTable, nullptr);

    connection.CreateTable(addresses::Address{}, kIfNotExists);
    connection.CreateTable(addresses::AddressRecord{}, kIfNotExists);
    connection.CreateTable(addresses::AddressGroup{}, kIfNotExists);
    EnsureRootGroup(connection, RootAddressGroupGuid(), addresses::Address::kTable, addresses::AddressGroup::kTable,
                    nullptr);

    connection.CreateTable(bank_cards::BankCard{}, kIfNotExists);
    connection.CreateTable(bank_cards::BankCardRecord{}, kIfNotExists);
    connection.CreateTable(bank_cards::BankCardGroup{}, kIfNotExists);
    EnsureRootGroup(connection, RootBankCardGroupGuid(), bank_cards::BankCard::kTable,
                    bank_cards::BankCardGroup::kTable, nullptr);
}

}  // namespace vlt::dao
