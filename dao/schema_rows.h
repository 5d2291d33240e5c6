#pragma once

#include <cstdint>
#include <string>

// The row records of the vault's 24 tables: one field per column, in column order, a text
// field for each TEXT column and a signed 32-bit integer for each INTEGER column.
//
// ForEachField(visitor) names the table (visitor.Table(name)) and reports every field with
// its column name and whether it belongs to the primary key
// (visitor.Visit(field, column, isKey)); the statement builders and the row reader are
// such visitors.

namespace vlt::dao::entries {

struct Entry {
    static constexpr const char* kTable = "entries";

    std::string guid;
    std::string entry_table;
    std::string date_modified;
    std::string date_deleted;
    std::int32_t is_deleted = 0;
    std::int32_t is_synchronized = 0;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(entry_table, "entry_table", true);
        visitor.Visit(date_modified, "date_modified", false);
        visitor.Visit(date_deleted, "date_deleted", false);
        visitor.Visit(is_deleted, "is_deleted", false);
        visitor.Visit(is_synchronized, "is_synchronized", false);
    }
};

struct EntryKeyValue {
    static constexpr const char* kTable = "entry_keyvalues";

    std::string guid;
    std::string entry_table;
    std::string key;
    std::string value;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(entry_table, "entry_table", true);
        visitor.Visit(key, "key", true);
        visitor.Visit(value, "value", false);
    }
};

struct Group {
    static constexpr const char* kTable = "groups";

    std::string guid;
    std::string group_table;
    std::string name;
    std::string comment;
    std::int32_t category = 0;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(group_table, "group_table", true);
        visitor.Visit(name, "name", false);
        visitor.Visit(comment, "comment", false);
        visitor.Visit(category, "category", false);
    }
};

}  // namespace vlt::dao::entries

namespace vlt::dao::accounts {

struct Login {
    static constexpr const char* kTable = "logins";

    std::string guid;
    std::string username;
    std::string password;
    std::string comment;
    std::string expiration_date;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(username, "username", false);
        visitor.Visit(password, "password", false);
        visitor.Visit(comment, "comment", false);
        visitor.Visit(expiration_date, "expiration_date", false);
    }
};

struct AccountLogin {
    static constexpr const char* kTable = "accounts_logins";

    std::string guid;
    std::string login;
    std::string account;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(login, "login", false);
        visitor.Visit(account, "account", false);
    }
};

struct Account {
    static constexpr const char* kTable = "accounts";

    std::string guid;
    std::string name;
    std::string default_account_login;
    std::string parent_group;
    std::string comment;
    std::int32_t account_type = 0;
    std::int32_t auto_activation = 0;
    std::int32_t is_favorite = 0;
    std::int32_t is_active = 0;
    std::string icon;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(name, "name", false);
        visitor.Visit(default_account_login, "default_account_login", false);
        visitor.Visit(parent_group, "parent_group", false);
        visitor.Visit(comment, "comment", false);
        visitor.Visit(account_type, "account_type", false);
        visitor.Visit(auto_activation, "auto_activation", false);
        visitor.Visit(is_favorite, "is_favorite", false);
        visitor.Visit(is_active, "is_active", false);
        visitor.Visit(icon, "icon", false);
    }
};

struct WebSite {
    static constexpr const char* kTable = "web_sites";

    std::string guid;
    std::string url;
    std::int32_t apply_type = 0;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(url, "url", false);
        visitor.Visit(apply_type, "apply_type", false);
    }
};

struct UrlParts {
    static constexpr const char* kTable = "url_parts";

    std::string guid;
    std::string page;
    std::string folder;
    std::string domain_level7;
    std::string domain_level6;
    std::string domain_level5;
    std::string domain_level4;
    std::string domain_level3;
    std::string domain_level2;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(page, "page", false);
        visitor.Visit(folder, "folder", false);
        visitor.Visit(domain_level7, "domain_level7", false);
        visitor.Visit(domain_level6, "domain_level6", false);
        visitor.Visit(domain_level5, "domain_level5", false);
        visitor.Visit(domain_level4, "domain_level4", false);
        visitor.Visit(domain_level3, "domain_level3", false);
        visitor.Visit(domain_level2, "domain_level2", false);
    }
};

struct Application {
    static constexpr const char* kTable = "applications";

    std::string guid;
    std::string path;
    std::string window_id;
    std::string hardware_id;
    std::string device_name;
    std::int32_t os_type = 0;
    std::int32_t apply_type = 0;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(path, "path", false);
        visitor.Visit(window_id, "window_id", false);
        visitor.Visit(hardware_id, "hardware_id", false);
        visitor.Visit(device_name, "device_name", false);
        visitor.Visit(os_type, "os_type", false);
        visitor.Visit(apply_type, "apply_type", false);
    }
};

struct AccountGroup {
    static constexpr const char* kTable = "account_groups";

    std::string guid;
    std::string parent_group;
    std::int32_t account_type = 0;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(parent_group, "parent_group", false);
        visitor.Visit(account_type, "account_type", false);
    }
};

struct Icon {
    static constexpr const char* kTable = "account_icon";

    std::string guid;
    std::string account;
    std::int32_t size_type = 0;
    std::string data;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(account, "account", false);
        visitor.Visit(size_type, "size_type", false);
        visitor.Visit(data, "data", false);
    }
};

}  // namespace vlt::dao::accounts

namespace vlt::dao::bookmarks {

struct Bookmark {
    static constexpr const char* kTable = "bookmarks";

    std::string guid;
    std::string name;
    std::string url;
    std::string parent_group;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(name, "name", false);
        visitor.Visit(url, "url", false);
        visitor.Visit(parent_group, "parent_group", false);
    }
};

struct BookmarkGroup {
    static constexpr const char* kTable = "bookmark_groups";

    std::string guid;
    std::string parent_group;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(parent_group, "parent_group", false);
    }
};

}  // namespace vlt::dao::bookmarks

namespace vlt::dao::identities {

struct Identity {
    static constexpr const char* kTable = "identities";

    std::string guid;
    std::string name;
    std::int32_t is_active = 0;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(name, "name", false);
        visitor.Visit(is_active, "is_active", false);
    }
};

struct IdentitySection {
    static constexpr const char* kTable = "identity_sections";

    std::string guid;
    std::string name;
    std::string type;
    std::string identity;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(name, "name", false);
        visitor.Visit(type, "type", false);
        visitor.Visit(identity, "identity", false);
    }
};

struct IdentityRecord {
    static constexpr const char* kTable = "identity_records";

    std::string guid;
    std::string type;
    std::string value;
    std::string identity_section;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(type, "type", true);
        visitor.Visit(value, "value", false);
        visitor.Visit(identity_section, "identity_section", false);
    }
};

}  // namespace vlt::dao::identities

namespace vlt::dao::secure_memos {

struct SecureMemo {
    static constexpr const char* kTable = "secure_memos";

    std::string guid;
    std::string name;
    std::string content;
    std::string parent_group;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(name, "name", false);
        visitor.Visit(content, "content", false);
        visitor.Visit(parent_group, "parent_group", false);
    }
};

struct SecureMemoGroup {
    static constexpr const char* kTable = "secure_memo_groups";

    std::string guid;
    std::string parent_group;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(parent_group, "parent_group", false);
    }
};

}  // namespace vlt::dao::secure_memos

namespace vlt::dao::addresses {

struct Address {
    static constexpr const char* kTable = "addresses";

    std::string guid;
    std::string name;
    std::string parent_group;
    std::int32_t is_default = 0;
    std::int32_t is_active = 0;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(name, "name", false);
        visitor.Visit(parent_group, "parent_group", false);
        visitor.Visit(is_default, "is_default", false);
        visitor.Visit(is_active, "is_active", false);
    }
};

struct AddressRecord {
    static constexpr const char* kTable = "address_records";

    std::string guid;
    std::string type;
    std::string value;
    std::string owner;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(type, "type", true);
        visitor.Visit(value, "value", false);
        visitor.Visit(owner, "owner", false);
    }
};

struct AddressGroup {
    static constexpr const char* kTable = "address_groups";

    std::string guid;
    std::string parent_group;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(parent_group, "parent_group", false);
    }
};

}  // namespace vlt::dao::addresses

namespace vlt::dao::bank_cards {

struct BankCard {
    static constexpr const char* kTable = "bank_cards";

    std::string guid;
    std::string name;
    std::string parent_group;
    std::int32_t is_default = 0;
    std::int32_t is_active = 0;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(name, "name", false);
        visitor.Visit(parent_group, "parent_group", false);
        visitor.Visit(is_default, "is_default", false);
        visitor.Visit(is_active, "is_active", false);
    }
};

struct BankCardRecord {
    static constexpr const char* kTable = "bank_card_records";

    std::string guid;
    std::string type;
    std::string value;
    std::string owner;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(type, "type", true);
        visitor.Visit(value, "value", false);
        visitor.Visit(owner, "owner", false);
    }
};

struct BankCardGroup {
    static constexpr const char* kTable = "bank_cards_groups";

    std::string guid;
    std::string parent_group;

    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table(kTable);
        visitor.Visit(guid, "guid", true);
        visitor.Visit(parent_group, "parent_group", false);
    }
};

}  // namespace vlt::dao::bank_cards
