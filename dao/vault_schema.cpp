#include "dao/vault_schema.h"

#include <sstream>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/accounts_database.h"
#include "dao/addresses_database.h"
#include "dao/bank_cards_database.h"
#include "dao/bookmarks_database.h"
#include "dao/column_text.h"
#include "dao/create_table_builder.h"
#include "dao/database.h"
#include "dao/identities_database.h"
#include "dao/journal.h"
#include "dao/notification_center.h"
#include "dao/schema_rows.h"
#include "dao/secure_memos_database.h"
#include "dao/sql_builders.h"

namespace vlt::dao {

const std::string kRootGroupName = "Root";

namespace {

template <typename Row>
std::string StatementOf() {
    dao_details::CreateTableBuilder builder(dao_details::CreateTableBuilder::kIfNotExists);
    Row row;
    row.ForEachField(builder);
    std::ostringstream text;
    builder.WriteTo(text);
    return text.str();
}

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

void CreateVaultSchema(Database& connection, AccountsDatabase& accounts, BookmarksDatabase& bookmarks,
                       IdentitiesDatabase& identities, SecureMemosDatabase& secureMemos, AddressesDatabase& addresses,
                       BankCardsDatabase& bankCards) {
    constexpr int kIfNotExists = dao_details::CreateTableBuilder::kIfNotExists;
    connection.CreateTable(entries::Entry{}, kIfNotExists);
    connection.CreateTable(entries::EntryKeyValue{}, kIfNotExists);
    connection.CreateTable(entries::Group{}, kIfNotExists);
    accounts.CreateTables();
    bookmarks.CreateTables();
    identities.CreateTables();
    secureMemos.CreateTables();
    addresses.CreateTables();
    bankCards.CreateTables();
}

void CreateVaultSchema(Database& connection) {
    // The record databases and their entries hold the connection weakly; it belongs to the
    // caller, so it is lent to them without an owner for the duration of the call.
    const boost::shared_ptr<Database> lent(&connection, [](Database*) {});
    const ConnectionList connections{lent};
    const auto center = boost::make_shared<NotificationCenter>();
    const boost::shared_ptr<Journal> noJournal;
    const auto accounts = boost::make_shared<AccountsDatabase>(connections, center, noJournal);
    const auto bookmarks = boost::make_shared<BookmarksDatabase>(connections, center, noJournal);
    const auto identities = boost::make_shared<IdentitiesDatabase>(connections, center, noJournal);
    const auto secureMemos = boost::make_shared<SecureMemosDatabase>(connections, center, noJournal);
    const auto addresses = boost::make_shared<AddressesDatabase>(connections, center, noJournal);
    const auto bankCards = boost::make_shared<BankCardsDatabase>(connections, center, noJournal);
    CreateVaultSchema(connection, *accounts, *bookmarks, *identities, *secureMemos, *addresses, *bankCards);
}

}  // namespace vlt::dao
