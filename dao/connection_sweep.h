#pragma once

#include <cstddef>

#include <boost/shared_ptr.hpp>

#include "dao/database.h"
#include "dao/journal.h"

namespace vlt::dao {

// Runs one select on every connection of a connection list, in order, into one collector
// (dao/collectors.h): select(Database&) binds the query to that connection and selects into
// collector. Each connection is locked (DaoAccessViolationException "Access violation" when
// it is gone) and held only while its select runs. With a journal, the collector's
// copiedGuids is replaced by the journal's copied GUID texts before every connection after
// the first, so that a row that a load copied into the working connection is taken from
// there alone; the first connection runs with the set the collector came with. skippedGuids
// is never cleared between connections. An empty list runs nothing.
template <typename Collector, typename Select>
void SelectOnEachConnection(const ConnectionList& connections, const Journal* journal, Collector& collector,
                            Select&& select) {
    for (std::size_t i = 0; i < connections.size(); ++i) {
        const boost::shared_ptr<Database> connection = Database::LockConnection(connections[i]);
        if (i > 0 && journal) collector.copiedGuids = journal->GetCopiedGuids();
        select(*connection);
    }
}

}  // namespace vlt::dao
