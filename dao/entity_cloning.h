#pragma once

#include <type_traits>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "crypto/impl/sqlite3_exception.h"
#include "dao/database.h"
#include "dao/guid.h"
#include "dao/journal.h"

// Cloning a stored entry into another data-access object: a new entry of the same class
// that carries the source's rows exactly as they are held (GUID texts, dates, deletion and
// synchronization marks, values in their encrypted form; nothing is decrypted or converted)
// under the bindings of the target (its connection list, its subscriber list of the kind,
// its journal), then stored there under the source's GUID.

namespace vlt::dao {

// SQLite's result code of a failed constraint: the target already holds a row with the key.
inline constexpr std::int32_t kConstraintFailed = 19;

// A new entry of class Impl holding copies of source's rows, bound to connections,
// subscription and journal (which may be null); writes nothing. The account classes copy
// through their own copying constructors (they hold rows beyond the kind row), a group
// copies its family row too, every other kind its entries row and kind row.
template <typename Impl>
boost::shared_ptr<Impl> MakeEntry(const Impl& source, const ConnectionList& connections,
                                  boost::shared_ptr<typename Impl::Subscription> subscription,
                                  boost::shared_ptr<Journal> journal) {
    if constexpr (std::is_constructible_v<Impl, const Impl&, const ConnectionList&,
                                          boost::shared_ptr<typename Impl::Subscription>, boost::shared_ptr<Journal>>) {
        return boost::make_shared<Impl>(source, connections, std::move(subscription), std::move(journal));
    } else if constexpr (requires { source.GetGroupRow(); }) {
        return boost::make_shared<Impl>(source.GetEntryRow(), source.GetRow(), source.GetGroupRow(), connections,
                                        std::move(subscription), std::move(journal));
    } else {
        return boost::make_shared<Impl>(source.GetEntryRow(), source.GetRow(), connections, std::move(subscription),
                                        std::move(journal));
    }
}

// Stores entry under guid: Create (rows inserted, OnAdded posted) or, when Create fails with
// SQLite3Exception code 19 because the GUID is taken, Flush (the rows written over the
// existing ones, OnChanged posted). Every other failure propagates unchanged; whatever
// Create or Flush wrote before failing stays (atomicity is the caller's transaction).
template <typename Impl>
void CreateOrUpdate(Impl& entry, const Guid& guid) {
    try {
        entry.Create(guid);
    } catch (const vlt::crypto::sqlite::SQLite3Exception& e) {
        if (e.GetCode() != kConstraintFailed) throw;
        entry.Flush();
    }
}

}  // namespace vlt::dao
