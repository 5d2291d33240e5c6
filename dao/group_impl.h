#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/collectors.h"
#include "dao/column_text.h"
#include "dao/conditions.h"
#include "dao/connection_sweep.h"
#include "dao/database.h"
#include "dao/entry_impl.h"
#include "dao/guid.h"
#include "dao/igroup.h"
#include "dao/journal.h"
#include "dao/schema_rows.h"
#include "dao/sql_builders.h"
#include "dao/table_query.h"

namespace vlt::dao {

// The group entry of one record family. Three rows carry the group's GUID: its entries
// row (entry_table "groups"), its row of the shared table "groups" (Row of the base) and
// GroupRow, its row of the family's group table (guid, parent_group, maybe more columns).
// I is IGroup or an interface derived from it; ChildRow is the row of the family's
// member table, whose name goes into groups.group_table. A family's final class adds
// nothing:
//
//   class BankCardGroupImpl final
//       : public GroupImpl<IGroup, bank_cards::BankCardGroup, bank_cards::BankCard> {
//       using GroupImpl::GroupImpl;
//   };
//
// Deleting a group touches neither its members nor its subgroups: the family database
// hears the deletion (an immediate subscriber) and carries it down.
template <typename I, typename GroupRow, typename ChildRow>
class GroupImpl : public EntryImpl<I, entries::Group> {
    using Base = EntryImpl<I, entries::Group>;

public:
    using FamilyRow = GroupRow;
    using MemberRow = ChildRow;

    // An empty group: entry_table "groups", group_table the member table (std::logic_error
    // "Table not defined" when ChildRow names none), category 0, the family row empty.
    GroupImpl(const ConnectionList& connections, boost::shared_ptr<typename Base::Subscription> subscription,
              boost::shared_ptr<Journal> journal)
        : Base(connections, std::move(subscription), std::move(journal)) {
        this->m_row.group_table = dao_details::GetTableName<ChildRow>();
    }

    // A group holding copies of another group's three rows under new bindings.
    GroupImpl(const entries::Entry& entryRow, const entries::Group& groupsRow, const GroupRow& familyRow,
              const ConnectionList& connections, boost::shared_ptr<typename Base::Subscription> subscription,
              boost::shared_ptr<Journal> journal)
        : Base(entryRow, groupsRow, connections, std::move(subscription), std::move(journal)), m_groupRow(familyRow) {}

    std::string GetName() const override { return this->m_row.name; }

    void SetName(const std::string& name) override {
        this->m_row.name = name;
        this->Stamp();
    }

    std::string GetComment() const override { return this->m_row.comment; }

    void SetComment(const std::string& comment) override {
        this->m_row.comment = comment;
        this->Stamp();
    }

    // The members of the family (rows of ChildRow's table) whose parent_group is this group.
    std::vector<Guid> GetChildEntries(bool skipDeleted) const override { return ChildrenIn<ChildRow>(skipDeleted); }

    // The groups of the family (rows of GroupRow's table) whose parent_group is this group.
    std::vector<Guid> GetChildGroups(bool skipDeleted) const override { return ChildrenIn<GroupRow>(skipDeleted); }

    Guid GetParentGroup() const override { return StringToGuid(m_groupRow.parent_group); }

    void SetParentGroup(const Guid& group) override {
        m_groupRow.parent_group = GuidToString(group);
        this->Stamp();
    }

    // The family row as it stands in memory (for copying the group into another
    // data-access object).
    const GroupRow& GetGroupRow() const { return m_groupRow; }

protected:
    // The groups row (not checked against group_table), then the family row; true only
    // when both are on connection.
    bool LoadRow(const boost::shared_ptr<Database>& connection, const Guid& guid) override {
        if (!Base::LoadRow(connection, guid)) return false;
        return this->LoadRowOf(*connection, m_groupRow, guid);
    }

    void InsertRow(const boost::shared_ptr<Database>& connection) override {
        Base::InsertRow(connection);
        this->InsertRowOf(*connection, m_groupRow);
    }

    void UpdateRow(const boost::shared_ptr<Database>& connection) override {
        Base::UpdateRow(connection);
        this->UpdateRowOf(*connection, m_groupRow);
    }

    // Journals "groups", then the family table.
    void DeleteRow(const boost::shared_ptr<Database>& connection) override {
        Base::DeleteRow(connection);
        this->DeleteRowOf(*connection, m_groupRow);
    }

    GroupRow m_groupRow{};

private:
    // SELECT <table>.guid,entries.is_deleted FROM <table>,entries
    //   WHERE ((entries.guid==<table>.guid)AND(<table>.parent_group=='<this group>'))
    // over every connection; the journal's copied GUIDs are left out of the later ones.
    template <typename Child>
    std::vector<Guid> ChildrenIn(bool skipDeleted) const {
        UniqueGuidCollector<Child> children(skipDeleted);
        const dao_details::ConditionOperator equal = dao_details::ConditionOperator::kEqual;
        SelectOnEachConnection(this->m_connections, this->m_journal.get(), children, [&](Database& connection) {
            dao_details::SelectedFields(
                dao_details::TableQuery(
                    dao_details::RowBinding(connection, children.row, children.entryRow),
                    dao_details::FieldComparison(children.entryRow.guid, equal, children.row.guid) &&
                        dao_details::Comparison<std::string>(children.row.parent_group, equal, m_groupRow.guid)),
                {&children.row.guid, &children.entryRow.is_deleted})
                .Select(children);
        });
        return children.GetKeys();
    }
};

}  // namespace vlt::dao
