#include "dao/guid_listings.h"

namespace vlt::dao {

std::vector<Guid> ListEntryGuidsByKey(const ConnectionList& connections, const Journal* journal, bool excludeDeleted,
                                      const std::string& key) {
    return ListGuidsWithText<entries::EntryKeyValue>(connections, journal, excludeDeleted, &entries::EntryKeyValue::key,
                                                     key);
}

std::vector<Guid> ListGroupGuidsByName(const ConnectionList& connections, const Journal* journal,
                                       bool excludeDeleted, const std::string& name, const std::string& groupTable) {
    return ListGuids<entries::Group>(
        connections, journal, excludeDeleted, [&](const entries::Group& group, const entries::Entry& entry) {
            return EntryJoin(entry, group) && TextEquals(group.name, name) && TextEquals(group.group_table, groupTable);
        });
}

std::vector<Guid> ListGroupGuidsOfFamily(const ConnectionList& connections, const Journal* journal,
                                         bool excludeDeleted, const Guid& rootGroup, const std::string& groupTable) {
    return ListGuids<entries::Group>(
        connections, journal, excludeDeleted, [&](const entries::Group& group, const entries::Entry& entry) {
            return EntryJoin(entry, group) &&
                   dao_details::Comparison<Guid>(group.guid, dao_details::ConditionOperator::kNotEqual, rootGroup) &&
                   TextEquals(group.group_table, groupTable);
        });
}

}  // namespace vlt::dao
