#pragma once

#include <vector>

#include "dao/guid.h"
#include "dao/igroup.h"

// How a record database carries a change of an owner (a group, an identity, a section) down
// to what it owns, inside the owner's Flush or Delete (the database is an immediate
// subscriber of the owner's kind). The owned entries are listed first and then handled in
// list order, each loaded afresh through load(guid), which gives an empty pointer for a GUID
// that no longer loads; such a GUID is passed over. An exception ends the cascade where it
// happens and reaches the Flush or Delete that fired the event; what was done stays done.

namespace vlt::dao {

// Marks every entry that loads deleted and flushes it (which stamps it, and fires its
// change event).
template <typename Load>
void MarkEachDeleted(const std::vector<Guid>& guids, Load&& load) {
    for (const Guid& guid : guids) {
        if (const auto entry = load(guid)) {
            entry->SetDeleted(true);
            entry->Flush();
        }
    }
}

// Deletes every entry that loads (which fires its deletion event).
template <typename Load>
void DeleteEach(const std::vector<Guid>& guids, Load&& load) {
    for (const Guid& guid : guids) {
        if (const auto entry = load(guid)) entry->Delete();
    }
}

// A group flushed while marked deleted: its members and subgroups not yet marked deleted
// are marked and flushed, members first; each subgroup's flush carries the marking further
// down. A subgroup already marked deleted is left alone with everything below it. A group
// not marked deleted changes nothing below it.
template <typename LoadMember, typename LoadGroup>
void MarkGroupContentDeleted(const IGroup& group, LoadMember&& loadMember, LoadGroup&& loadGroup) {
    if (!group.IsDeleted()) return;
    MarkEachDeleted(group.GetChildEntries(true), loadMember);
    MarkEachDeleted(group.GetChildGroups(true), loadGroup);
}

// A group deleted: all its members and subgroups are deleted, those marked deleted too,
// members first; each subgroup's deletion carries on further down.
template <typename LoadMember, typename LoadGroup>
void DeleteGroupContent(const IGroup& group, LoadMember&& loadMember, LoadGroup&& loadGroup) {
    DeleteEach(group.GetChildEntries(false), loadMember);
    DeleteEach(group.GetChildGroups(false), loadGroup);
}

}  // namespace vlt::dao
