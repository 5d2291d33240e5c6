#pragma once

// A vault file and an in-memory working connection in front of it, both with the vault's
// tables, for the tests of the table queries and collectors; the rows they write, and GUIDs
// from their texts.

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "dao/column_text.h"
#include "dao/database.h"
#include "dao/schema_rows.h"
#include "dao/table_query.h"
#include "dao/vault_schema.h"
#include "vault_test_support.h"

namespace query_test {

// The GUIDs of texts, in their order.
inline std::vector<vlt::dao::Guid> Guids(const std::vector<std::string>& texts) {
    std::vector<vlt::dao::Guid> guids;
    for (const std::string& text : texts) guids.push_back(vlt::dao::StringToGuid(text));
    return guids;
}

class VaultPair : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = boost::make_shared<vlt::dao::Database>(vault_test::OpenVault(m_folder.File("vault.db"), "pw"));
        m_memory = boost::make_shared<vlt::dao::Database>(*m_file, sqlite3_wrapper::SQLCrypto::kInMemory);
        vlt::dao::CreateVaultSchema(*m_file);
        vlt::dao::CreateVaultSchema(*m_memory);
    }

    // The working connection first, then the file.
    vlt::dao::ConnectionList Connections() const { return {m_memory, m_file}; }

    // A bank card with its entries row.
    static void AddCard(vlt::dao::Database& connection, const std::string& guid, const std::string& name,
                        std::int32_t isDeleted, std::int32_t isActive = 0) {
        vlt::dao::entries::Entry entry;
        entry.guid = guid;
        entry.entry_table = vlt::dao::bank_cards::BankCard::kTable;
        entry.is_deleted = isDeleted;
        dao_details::RowBinding(connection, entry).Insert();
        vlt::dao::bank_cards::BankCard card;
        card.guid = guid;
        card.name = name;
        card.is_active = isActive;
        dao_details::RowBinding(connection, card).Insert();
    }

    vault_test::TempFolder m_folder;
    boost::shared_ptr<vlt::dao::Database> m_file;
    boost::shared_ptr<vlt::dao::Database> m_memory;
};

}  // namespace query_test
