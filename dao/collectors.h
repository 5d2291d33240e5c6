#pragma once

#include <set>
#include <string>
#include <vector>

#include "dao/column_text.h"
#include "dao/guid.h"
#include "dao/schema_rows.h"

// Collectors: the receivers of a select's result rows (dao/table_query.h). A collector holds
// one row object of each row that a select binds (its kind row and the companion entries
// row), the select reads every result row into them, and OnRow decides whether the row
// gives a key. A collector lives on the stack of one database call, may receive the selects
// of several connections in turn, and is read afterwards (GetKeys); it is never shared.
//
// GetKey and AddKey are the two virtual operations, in this order; the collectors have no
// virtual destructor and are never deleted through a base.

namespace vlt::dao {

template <typename Row, typename Key>
class BasicCollector {
public:
    explicit BasicCollector(bool excludeDeleted) : excludeDeleted(excludeDeleted) {}

    // The key of the row now held.
    virtual Key GetKey() const = 0;
    // Keeps a key.
    virtual void AddKey(const Key& key) = 0;

    // Applied after each result row has been read. The row is skipped when excludeDeleted is
    // set and the held entries row is marked deleted, or when the kind row's guid text is in
    // copiedGuids or was skipped before; a skipped guid text joins skippedGuids, so it stays
    // skipped for every later row of this collector, in later selects too. Any other row
    // gives AddKey(GetKey()).
    void OnRow() {
        const std::string& guid = row.guid;
        if ((excludeDeleted && entryRow.is_deleted != 0) || copiedGuids.count(guid) != 0 ||
            skippedGuids.count(guid) != 0) {
            skippedGuids.insert(guid);
            return;
        }
        AddKey(GetKey());
    }

    // The companion entries row (a select that binds none leaves it empty, so is_deleted
    // stays 0).
    entries::Entry entryRow{};
    // The kind row.
    Row row{};
    // Leave out rows whose entries row is marked deleted.
    bool excludeDeleted;
    // GUID texts not to collect: the caller fills it before a select (the rows that loads by
    // GUID copied into the working connection, Journal::GetCopiedGuids).
    std::set<std::string> copiedGuids;
    // GUID texts met and not collected; filled by OnRow.
    std::set<std::string> skippedGuids;

protected:
    ~BasicCollector() = default;
};

// Keeps each key once, in ascending order (GUIDs: their 16 bytes compared as unsigned values,
// first byte most significant).
template <typename Row, typename Key>
class BasicUniqueCollector : public BasicCollector<Row, Key> {
public:
    using BasicCollector<Row, Key>::BasicCollector;

    void AddKey(const Key& key) override { guids.insert(key); }
    std::vector<Key> GetKeys() const { return std::vector<Key>(guids.begin(), guids.end()); }

    std::set<Key> guids;

protected:
    ~BasicUniqueCollector() = default;
};

// Keeps every key, in the order of the rows.
template <typename Row, typename Key>
class BasicVectorCollector : public BasicCollector<Row, Key> {
public:
    using BasicCollector<Row, Key>::BasicCollector;

    void AddKey(const Key& key) override { keys.push_back(key); }
    const std::vector<Key>& GetKeys() const { return keys; }

    std::vector<Key> keys;

protected:
    ~BasicVectorCollector() = default;
};

// The key is the kind row's guid text as a GUID: empty text gives the nil GUID, malformed
// text fails (boost::bad_lexical_cast) and ends the select.
template <typename Row, typename Base>
class BasicGuidCollector : public Base {
public:
    using Base::Base;

    Guid GetKey() const override { return StringToGuid(this->row.guid); }

protected:
    ~BasicGuidCollector() = default;
};

// The key is a copy of the kind row.
template <typename Row, typename Base>
class BasicObjectCollector : public Base {
public:
    using Base::Base;

    Row GetKey() const override { return this->row; }

protected:
    ~BasicObjectCollector() = default;
};

// The GUIDs of the rows, each once, in ascending order.
template <typename Row>
class UniqueGuidCollector : public BasicGuidCollector<Row, BasicUniqueCollector<Row, Guid>> {
public:
    using BasicGuidCollector<Row, BasicUniqueCollector<Row, Guid>>::BasicGuidCollector;
};

// The GUIDs of the rows, in the order of the rows.
template <typename Row>
class GuidCollector : public BasicGuidCollector<Row, BasicVectorCollector<Row, Guid>> {
public:
    using BasicGuidCollector<Row, BasicVectorCollector<Row, Guid>>::BasicGuidCollector;
};

// Whole rows, in the order of the rows.
template <typename Row>
class ObjectCollector : public BasicObjectCollector<Row, BasicVectorCollector<Row, Row>> {
public:
    using BasicObjectCollector<Row, BasicVectorCollector<Row, Row>>::BasicObjectCollector;
};

}  // namespace vlt::dao
