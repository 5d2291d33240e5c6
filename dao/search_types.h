#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "dao/idatabase_entry.h"

namespace vlt::dao {

// The match options of a record search: bits of the options argument of IDaoSearch::Search.
// Other bits have no effect.
struct SearchOptions {
    enum Type : std::uint32_t {
        // Fields match regardless of the case of the ASCII letters.
        CaseInsensitive = 0x01,
        // The text must be the whole field.
        WholeValue = 0x02,
        // Login passwords and the bank-card and identity records of the secret types are
        // tested too.
        IncludeSecrets = 0x04,
        // Entries marked deleted are left out.
        SkipDeleted = 0x08,
        // Application accounts are tested on their name only, not on their path.
        SkipApplicationPaths = 0x10,
    };
};

// The record categories that a search walks: bits of the categories argument of
// IDaoSearch::Search; 0x3F selects all six. Other bits have no effect.
struct SearchCategories {
    enum Type : std::uint32_t {
        Accounts = 0x01,
        Bookmarks = 0x02,
        SecureMemos = 0x04,
        Identities = 0x08,
        Addresses = 0x10,
        BankCards = 0x20,
    };
};

// The kind of a hit; the comment names the interface that the hit's entry is cast to.
struct SearchObjectType {
    enum Type : std::int32_t {
        WebAccount = 0,        // IWebAccount
        AppAccount = 1,        // IAppAccount
        WebAccountGroup = 2,   // IWebAccountGroup
        AppAccountGroup = 3,   // IAppAccountGroup
        Login = 4,             // ILogin
        Bookmark = 5,          // IBookmark
        BookmarkGroup = 6,     // IGroup
        SecureMemo = 7,        // ISecureMemo
        SecureMemoGroup = 8,   // IGroup
        IdentityRecord = 9,    // IIdentityRecord
        IdentitySection = 10,  // IIdentitySection
        Identity = 11,         // IIdentity
        Address = 12,          // IAddress
        AddressRecord = 13,    // IEntryRecord
        AddressGroup = 14,     // IGroup
        BankCard = 15,         // IBankCard
        BankCardRecord = 16,   // IEntryRecord
        BankCardGroup = 17,    // IGroup
    };
};

// One hit of a search: the loaded entry (shared with the search) and its kind.
struct SearchResult {
    boost::shared_ptr<IDatabaseEntry> entry;
    SearchObjectType::Type type;
};

// The optional observer of one search. Its calls come on the search's worker thread; the
// search neither copies nor frees it, so the caller keeps it alive until the operation has
// completed.
class ISearchListener {
public:
    // Called once per hit, in the order of the hits.
    virtual void OnEntryFound(const boost::shared_ptr<IDatabaseEntry>& entry, SearchObjectType::Type type) = 0;
    // Called once when the walk is over (also when it was stopped), after the last
    // OnEntryFound and before the operation is signalled completed.
    virtual void OnSearchFinished() = 0;

protected:
    ~ISearchListener() = default;
};

}  // namespace vlt::dao
