#pragma once

// An accounts database over an in-memory working connection in front of a vault file (the
// connection list of a working copy), and writers of the family's rows straight into either
// connection, for the tests of the accounts database.

#include <cstdint>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "dao/accounts_database.h"
#include "dao/column_text.h"
#include "dao/journal.h"
#include "dao/notification_center.h"
#include "dao/schema_rows.h"
#include "dao/table_query.h"
#include "dao/url_parts.h"
#include "record_database_test_support.h"

namespace accounts_test {

using vlt::dao::Guid;

// A GUID whose text ends in the given digits; ascending numbers give ascending GUIDs.
inline std::string GuidText(int number) {
    std::string digits = std::to_string(number);
    return "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}
inline Guid G(int number) { return vlt::dao::StringToGuid(GuidText(number)); }

inline std::vector<Guid> Guids(std::initializer_list<int> numbers) {
    std::vector<Guid> guids;
    for (int number : numbers) guids.push_back(G(number));
    return guids;
}

// The common entries row of a record.
inline void AddEntry(vlt::dao::Database& connection, const std::string& guid, const char* table,
                     std::int32_t isDeleted) {
    vlt::dao::entries::Entry entry;
    entry.guid = guid;
    entry.entry_table = table;
    entry.is_deleted = isDeleted;
    dao_details::RowBinding(connection, entry).Insert();
}

template <typename Row>
void Insert(vlt::dao::Database& connection, Row row) {
    dao_details::RowBinding(connection, row).Insert();
}

struct AccountFields {
    std::int32_t type = vlt::dao::AccountType::Web;
    std::string name;
    std::int32_t isFavorite = 0;
    std::int32_t isActive = 0;
};

inline void AddAccount(vlt::dao::Database& connection, int number, const AccountFields& fields,
                       std::int32_t isDeleted = 0) {
    AddEntry(connection, GuidText(number), vlt::dao::accounts::Account::kTable, isDeleted);
    vlt::dao::accounts::Account account;
    account.guid = GuidText(number);
    account.name = fields.name;
    account.account_type = fields.type;
    account.is_favorite = fields.isFavorite;
    account.is_active = fields.isActive;
    Insert(connection, account);
}

// A web account's three kind rows: accounts, web_sites and url_parts (the parts of url).
inline void AddWebSite(vlt::dao::Database& connection, int number, const std::string& url, std::int32_t applyType,
                       std::int32_t isDeleted = 0) {
    AddAccount(connection, number, {vlt::dao::AccountType::Web, "site " + std::to_string(number)}, isDeleted);
    Insert(connection, vlt::dao::accounts::WebSite{GuidText(number), url, applyType});
    vlt::dao::accounts::UrlParts parts;
    parts.guid = GuidText(number);
    vlt::dao::FillUrlParts(url, parts);
    Insert(connection, parts);
}

struct ApplicationFields {
    std::string name;
    std::string path;
    std::string hardwareId;
    std::int32_t applyType = 0;
};

// An application account: accounts (type 0) and applications rows.
inline void AddApplication(vlt::dao::Database& connection, int number, const ApplicationFields& fields,
                           std::int32_t isDeleted = 0) {
    AddAccount(connection, number, {vlt::dao::AccountType::Application, fields.name}, isDeleted);
    vlt::dao::accounts::Application application;
    application.guid = GuidText(number);
    application.path = fields.path;
    application.hardware_id = fields.hardwareId;
    application.apply_type = fields.applyType;
    Insert(connection, application);
}

// An account group: entries (table "groups"), groups and account_groups rows.
inline void AddGroup(vlt::dao::Database& connection, int number, std::int32_t type, const std::string& name,
                     std::int32_t isDeleted = 0, const std::string& parent = std::string()) {
    AddEntry(connection, GuidText(number), vlt::dao::entries::Group::kTable, isDeleted);
    Insert(connection, vlt::dao::entries::Group{GuidText(number), vlt::dao::accounts::Account::kTable, name, "", 0});
    Insert(connection, vlt::dao::accounts::AccountGroup{GuidText(number), parent, type});
}

inline void AddLogin(vlt::dao::Database& connection, int number, std::int32_t isDeleted = 0) {
    AddEntry(connection, GuidText(number), vlt::dao::accounts::Login::kTable, isDeleted);
    Insert(connection, vlt::dao::accounts::Login{GuidText(number), "user", "", "", ""});
}

inline void AddLink(vlt::dao::Database& connection, int number, int login, int account, std::int32_t isDeleted = 0) {
    AddEntry(connection, GuidText(number), vlt::dao::accounts::AccountLogin::kTable, isDeleted);
    Insert(connection, vlt::dao::accounts::AccountLogin{GuidText(number), GuidText(login), GuidText(account)});
}

inline void AddIcon(vlt::dao::Database& connection, int number, int account, std::int32_t isDeleted = 0) {
    AddEntry(connection, GuidText(number), vlt::dao::accounts::Icon::kTable, isDeleted);
    Insert(connection, vlt::dao::accounts::Icon{GuidText(number), GuidText(account), 0, ""});
}

// A key/value pair of an account.
inline void AddKey(vlt::dao::Database& connection, int number, const std::string& key) {
    Insert(connection, vlt::dao::entries::EntryKeyValue{GuidText(number), vlt::dao::accounts::Account::kTable, key,
                                                        "value"});
}

// The accounts database of a working copy (m_db): its connection list is the in-memory
// working connection over the vault file, with a journal.
class AccountsDatabaseTest : public record_test::RecordDatabaseFixture<vlt::dao::AccountsDatabase> {
protected:
    // Another accounts database over connections, with the same center and journal.
    boost::shared_ptr<vlt::dao::AccountsDatabase> MakeDatabase(const vlt::dao::ConnectionList& connections) const {
        return RecordDatabaseFixture::MakeDatabase(connections, m_journal);
    }
};

}  // namespace accounts_test
