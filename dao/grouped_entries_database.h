#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/base_entries_database.h"
#include "dao/database.h"
#include "dao/entry_cascades.h"
#include "dao/guid.h"
#include "dao/guid_listings.h"
#include "dao/ievents.h"
#include "dao/igroup.h"
#include "dao/journal.h"
#include "dao/new_guid.h"
#include "dao/notification_center.h"
#include "dao/vault_schema.h"

namespace vlt::dao {

// The common part of the databases of the families whose entries have a name and lie in the
// family's own groups under one root group (secure memos, bookmarks). I is the family's
// database interface, which the final class implements with the operations here; Member is
// the entry class of the family's records, Group its group class (a GroupImpl), kMemberList
// and kGroupList their lists of the notification center.
//
// From construction to destruction the database is an immediate subscriber of the family's
// groups whose working connection is its own (the source filter), so it hears exactly the
// groups of its own data-access object, inside their Flush or Delete: a group flushed while
// marked deleted marks the records and groups below it deleted, a deleted group takes them
// with it (dao/entry_cascades.h). Construction fails with std::out_of_range for an empty
// list and DaoAccessViolationException when the working connection is gone; nothing is
// subscribed then. Destruction removes every subscription of the database's own sink,
// whatever its filter; clients' subscriptions stay.
template <typename I, typename Member, typename Group, std::size_t kMemberList, std::size_t kGroupList>
class GroupedEntriesDatabase : public BaseEntriesDatabase<I>, protected IEvents<IGroup> {
public:
    using MemberInterface = typename Member::Interface;
    using MemberRow = typename Member::KindRow;
    using GroupRow = typename Group::FamilyRow;

    // On the working connection: the family's member and group tables when they are
    // missing, then the root group (parent nil, name "Root") when it is not stored.
    void CreateTables() {
        const boost::shared_ptr<Database> working = Database::LockConnection(this->GetConnections());
        working->CreateTable(MemberRow{}, dao_details::CreateTableBuilder::kIfNotExists);
        working->CreateTable(GroupRow{}, dao_details::CreateTableBuilder::kIfNotExists);
        if (!LoadGroup(m_rootGroup)) CreateGroup(Guid{}, kRootGroupName, m_rootGroup);
    }

protected:
    GroupedEntriesDatabase(const ConnectionList& connections, const boost::shared_ptr<NotificationCenter>& center,
                           const boost::shared_ptr<Journal>& journal, const Guid& rootGroup)
        : BaseEntriesDatabase<I>(connections, center, journal), m_rootGroup(rootGroup) {
        GroupList()->Subscribe(this, this->WorkingConnectionSource(), true);
    }

    ~GroupedEntriesDatabase() { GroupList()->UnsubscribeAll(this); }

    // A fresh entry loaded by GUID; empty when no connection holds one of the kind.
    boost::shared_ptr<MemberInterface> LoadMember(const Guid& guid) const {
        return this->template LoadEntry<Member>(MemberList(), guid);
    }
    boost::shared_ptr<IGroup> LoadGroup(const Guid& guid) const {
        return this->template LoadEntry<Group>(GroupList(), guid);
    }
    boost::shared_ptr<IGroup> LoadRootGroup() const { return LoadGroup(m_rootGroup); }

    // A stored record: name and parent set first (each stamps), then Create under guid or,
    // for the nil GUID, a new random one. The parent is not checked.
    boost::shared_ptr<MemberInterface> CreateMember(const std::string& name, const Guid& parentGroup,
                                                    const Guid& guid) {
        const auto member = boost::make_shared<Member>(this->GetConnections(), MemberList(), this->GetJournal());
        member->SetName(name);
        member->SetParentGroup(parentGroup);
        member->Create(NewGuidIfNil(guid));
        return member;
    }

    // A stored group: parent, then name, then Create as above.
    boost::shared_ptr<IGroup> CreateGroup(const Guid& parentGroup, const std::string& name, const Guid& guid) {
        const auto group = boost::make_shared<Group>(this->GetConnections(), GroupList(), this->GetJournal());
        group->SetParentGroup(parentGroup);
        group->SetName(name);
        group->Create(NewGuidIfNil(guid));
        return group;
    }

    // The listings of the family, each with the journal applied.
    std::vector<Guid> AllMembers(bool excludeDeleted) const {
        return ListAllGuids<MemberRow>(this->GetConnections(), Copied(), excludeDeleted);
    }
    std::vector<Guid> MembersByName(const std::string& name, bool excludeDeleted) const {
        return ListGuidsWithText<MemberRow>(this->GetConnections(), Copied(), excludeDeleted, &MemberRow::name, name);
    }
    std::vector<Guid> GroupsByName(const std::string& name, bool excludeDeleted) const {
        return ListGroupGuidsByName(this->GetConnections(), Copied(), excludeDeleted, name, MemberRow::kTable);
    }
    // Every group of the family but the root group.
    std::vector<Guid> AllGroups(bool excludeDeleted) const {
        return ListGroupGuidsOfFamily(this->GetConnections(), Copied(), excludeDeleted, m_rootGroup,
                                      MemberRow::kTable);
    }

    // Ordinary subscriptions of clients: no source filter, not immediate.
    void SubscribeMembers(IEvents<MemberInterface>* events) { MemberList()->Subscribe(events, nullptr, false); }
    void SubscribeGroups(IEvents<IGroup>* events) { GroupList()->Subscribe(events, nullptr, false); }
    void UnsubscribeMembers(IEvents<MemberInterface>* events) { MemberList()->Unsubscribe(events, nullptr, false); }
    void UnsubscribeGroups(IEvents<IGroup>* events) { GroupList()->Unsubscribe(events, nullptr, false); }

    // The journal that a listing applies.
    const Journal* Copied() const { return this->GetJournal().get(); }

private:
    const auto& MemberList() const { return this->template List<kMemberList>(); }
    const auto& GroupList() const { return this->template List<kGroupList>(); }

    void OnAdded(boost::shared_ptr<IGroup>) override {}

    void OnChanged(boost::shared_ptr<IGroup> group) override {
        MarkGroupContentDeleted(
            *group, [this](const Guid& guid) { return LoadMember(guid); },
            [this](const Guid& guid) { return LoadGroup(guid); });
    }

    void OnDeleted(boost::shared_ptr<IGroup> group) override {
        DeleteGroupContent(
            *group, [this](const Guid& guid) { return LoadMember(guid); },
            [this](const Guid& guid) { return LoadGroup(guid); });
    }

    Guid m_rootGroup;
};

}  // namespace vlt::dao
