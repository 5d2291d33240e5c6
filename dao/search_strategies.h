#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/guid.h"
#include "dao/search_stopper.h"
#include "dao/search_types.h"

namespace vlt::dao {

class IAccountsDatabase;
class IAddressesDatabase;
class IBankCardsDatabase;
class IBookmarksDatabase;
class IIdentitiesDatabase;
class ISecureMemosDatabase;

// The walker of one record category of a search. Run walks the category's lists in a fixed
// order; for each list it takes the GUID listing (leaving out entries marked deleted with
// SearchOptions::SkipDeleted), loads every listed entry and tests its fields in order until
// one matches the text (dao/search_matching.h), so that an entry gives at most one hit.
// The stop flag is read before every list and every entry. A strategy lives for one
// category of one search and is never deleted through this base.
//
// An entry that a listing named but that no longer loads (removed through another
// connection meanwhile) is passed over, and so is one that fails to load or to give its
// fields (for instance a value that does not decrypt): one damaged entry does not hide the
// others. A failing listing or a listener that throws ends the walk with that exception.
class BasicDatabaseSearchStrategy {
public:
    virtual void Run(const std::string& text, std::uint32_t options) = 0;

    // The hits so far, in the order they were found.
    const std::vector<SearchResult>& GetHits() const { return m_hits; }

protected:
    using HitType = std::optional<SearchObjectType::Type>;

    BasicDatabaseSearchStrategy(boost::shared_ptr<SearchStopper> stopper, ISearchListener* listener)
        : m_stopper(std::move(stopper)), m_listener(listener) {}
    ~BasicDatabaseSearchStrategy() = default;

    // Walks one list: list() gives the GUIDs, load(guid) the entry (empty when it is gone),
    // test(entry) the type of the hit or none. False when the stop flag ended the walk.
    template <class List, class Load, class Test>
    bool Walk(List list, Load load, Test test);

    static HitType HitIf(bool hit, SearchObjectType::Type type) {
        return hit ? HitType(type) : std::nullopt;
    }

private:
    bool IsStopped() const { return m_stopper->IsStopped(); }
    // Records the hit, then tells the listener on the walking thread.
    void AddHit(const boost::shared_ptr<IDatabaseEntry>& entry, SearchObjectType::Type type);

    boost::shared_ptr<SearchStopper> m_stopper;
    ISearchListener* m_listener;
    std::vector<SearchResult> m_hits;
};

template <class List, class Load, class Test>
bool BasicDatabaseSearchStrategy::Walk(List list, Load load, Test test) {
    if (IsStopped()) {
        return false;
    }
    for (const Guid& guid : list()) {
        if (IsStopped()) {
            return false;
        }
        boost::shared_ptr<IDatabaseEntry> hit;
        HitType type;
        try {
            const auto entry = load(guid);
            if (!entry) {
                continue;
            }
            type = test(*entry);
            if (type) {
                hit = entry;
            }
        } catch (const std::exception&) {
            continue;
        }
        if (hit) {
            AddHit(hit, *type);
        }
    }
    return true;
}

// The strategy of one category over the database that it walks.
template <class Database>
class CategorySearchStrategy : public BasicDatabaseSearchStrategy {
public:
    CategorySearchStrategy(boost::shared_ptr<SearchStopper> stopper, ISearchListener* listener,
                           boost::shared_ptr<Database> database)
        : BasicDatabaseSearchStrategy(std::move(stopper), listener), m_database(std::move(database)) {}

protected:
    ~CategorySearchStrategy() = default;

    boost::shared_ptr<Database> m_database;
};

// Web accounts (name, URL), web-account groups (name), application accounts (name, then
// the path unless SkipApplicationPaths), application-account groups (name), logins (user
// name, then the password with IncludeSecrets). A group of either list is a WebAccountGroup
// hit when its account type is web and an AppAccountGroup hit otherwise.
class AccountsSearchStrategy final : public CategorySearchStrategy<IAccountsDatabase> {
public:
    using CategorySearchStrategy::CategorySearchStrategy;
    void Run(const std::string& text, std::uint32_t options) override;
};

// Bookmarks (name, URL), bookmark groups (name).
class BookmarksSearchStrategy final : public CategorySearchStrategy<IBookmarksDatabase> {
public:
    using CategorySearchStrategy::CategorySearchStrategy;
    void Run(const std::string& text, std::uint32_t options) override;
};

// Secure memos (name, content), memo groups (name).
class SecureMemosSearchStrategy final : public CategorySearchStrategy<ISecureMemosDatabase> {
public:
    using CategorySearchStrategy::CategorySearchStrategy;
    void Run(const std::string& text, std::uint32_t options) override;
};

// Identities (name), identity sections (name), identity records (value; the records of the
// secret types only with IncludeSecrets).
class IdentitiesSearchStrategy final : public CategorySearchStrategy<IIdentitiesDatabase> {
public:
    using CategorySearchStrategy::CategorySearchStrategy;
    void Run(const std::string& text, std::uint32_t options) override;
};

// Addresses (name), address records (value, every type), address groups (name).
class AddressesSearchStrategy final : public CategorySearchStrategy<IAddressesDatabase> {
public:
    using CategorySearchStrategy::CategorySearchStrategy;
    void Run(const std::string& text, std::uint32_t options) override;
};

// Bank cards (name), bank-card records (value; the records of the secret types only with
// IncludeSecrets), bank-card groups (name).
class BankCardsSearchStrategy final : public CategorySearchStrategy<IBankCardsDatabase> {
public:
    using CategorySearchStrategy::CategorySearchStrategy;
    void Run(const std::string& text, std::uint32_t options) override;
};

}  // namespace vlt::dao
