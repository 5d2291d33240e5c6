#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "dao/guid.h"
#include "dao/ikey_value_storage.h"

namespace vlt::dao {

// The data access's time value: a UTC date-time, stored as the date text of
// dao/column_text.h (whole seconds).
using PosixTime = boost::posix_time::ptime;

// One stored record of the vault: its row in the common table "entries" (GUID, deletion
// mark, synchronization mark, time stamps) beside its kind's own row. Entries are owned by
// shared pointers.
//
// "Stamping" an entry means SetModifiedTime with now (the current UTC second) and then
// SetSynchronized with false; SetDeleted, the key/value writes and every setter of a kind
// stamp, SetModifiedTime and SetSynchronized do not. Setters change the object only; Flush
// writes it.
class IDatabaseEntry : public IKeyValueStorage {
public:
    // The GUID of the entries row's guid text; the nil GUID while the text is empty.
    virtual Guid GetGuid() const = 0;
    // Marks (true) or unmarks the entry deleted; date_deleted becomes now or empty; stamps.
    virtual void SetDeleted(bool deleted) = 0;
    virtual bool IsDeleted() const = 0;
    // Sets the synchronization mark only.
    virtual void SetSynchronized(bool synchronized) = 0;
    virtual bool IsSynchronized() const = 0;
    // The empty date text reads as 1400-01-01 00:00:00.
    virtual PosixTime GetModifiedTime() const = 0;
    // Sets date_modified only (cut to whole seconds by its text form).
    virtual void SetModifiedTime(const PosixTime& time) = 0;
    virtual PosixTime GetDeletedTime() const = 0;
    // Writes the entries row and the kind's rows on the working connection and posts the
    // change event.
    virtual void Flush() = 0;
    // Deletes the entries row and the kind's rows on the working connection and the pairs
    // on every connection, journals the removals and posts the deletion event. The object
    // keeps its fields.
    virtual void Delete() = 0;
};

}  // namespace vlt::dao
