#include "dao/identities_database.h"

#include <boost/make_shared.hpp>

#include "bl/entity/field_type_keys.h"
#include "dao/entry_cascades.h"
#include "dao/guid_listings.h"
#include "dao/identity_impl.h"
#include "dao/identity_record_impl.h"
#include "dao/identity_section_impl.h"
#include "dao/new_guid.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

namespace {

constexpr auto kIdentityList = NotificationCenter::kIdentities;
constexpr auto kSectionList = NotificationCenter::kIdentitySections;
constexpr auto kRecordList = NotificationCenter::kIdentityRecords;

}  // namespace

IdentitiesDatabase::IdentitiesDatabase(const ConnectionList& connections,
                                       const boost::shared_ptr<NotificationCenter>& center,
                                       const boost::shared_ptr<Journal>& journal)
    : BaseEntriesDatabase(connections, center, journal) {
    const EventSource working = WorkingConnectionSource();
    List<kIdentityList>()->Subscribe(static_cast<IEvents<IIdentity>*>(this), working, true);
    List<kSectionList>()->Subscribe(static_cast<IEvents<IIdentitySection>*>(this), working, true);
}

IdentitiesDatabase::~IdentitiesDatabase() {
    List<kIdentityList>()->UnsubscribeAll(static_cast<IEvents<IIdentity>*>(this));
    List<kSectionList>()->UnsubscribeAll(static_cast<IEvents<IIdentitySection>*>(this));
}

void IdentitiesDatabase::CreateTables() {
    const boost::shared_ptr<Database> working = Database::LockConnection(GetConnections());
    constexpr int kIfNotExists = dao_details::CreateTableBuilder::kIfNotExists;
    working->CreateTable(identities::Identity{}, kIfNotExists);
    working->CreateTable(identities::IdentitySection{}, kIfNotExists);
    working->CreateTable(identities::IdentityRecord{}, kIfNotExists);
}

boost::shared_ptr<IIdentity> IdentitiesDatabase::GetIdentity(const Guid& guid) {
    return LoadEntry<IdentityImpl>(List<kIdentityList>(), guid);
}

boost::shared_ptr<IIdentitySection> IdentitiesDatabase::GetIdentitySection(const Guid& guid) {
    return LoadEntry<IdentitySectionImpl>(List<kSectionList>(), guid);
}

boost::shared_ptr<IIdentityRecord> IdentitiesDatabase::GetIdentityRecord(const Guid& guid) {
    return LoadEntry<IdentityRecordImpl>(List<kRecordList>(), guid);
}

boost::shared_ptr<IIdentity> IdentitiesDatabase::CreateIdentity(const std::string& name, const Guid& guid) {
    const auto identity = boost::make_shared<IdentityImpl>(GetConnections(), List<kIdentityList>(), GetJournal());
    identity->SetName(name);
    identity->Create(NewGuidIfNil(guid));
    NewSection(IdentityTemplate::Identity::Type, std::string(), identity->GetGuid(), Guid{});
    return identity;
}

boost::shared_ptr<IIdentitySection> IdentitiesDatabase::CreateIdentitySection(const std::string& type,
                                                                              const std::string& name,
                                                                              const Guid& identity,
                                                                              const Guid& guid) {
    // An identity keeps one personal data section: the earlier ones go, with their records.
    if (type == IdentityTemplate::Identity::Type) {
        if (const boost::shared_ptr<IIdentity> owner = GetIdentity(identity)) {
            DeleteEach(owner->GetSectionGuidsByType(type, false),
                       [this](const Guid& section) { return GetIdentitySection(section); });
        }
    }
    return NewSection(type, name, identity, guid);
}

boost::shared_ptr<IIdentitySection> IdentitiesDatabase::NewSection(const std::string& type, const std::string& name,
                                                                   const Guid& identity, const Guid& guid) {
    const auto section =
        boost::make_shared<IdentitySectionImpl>(GetConnections(), List<kSectionList>(), GetJournal());
    section->SetName(name);
    section->SetType(type);
    section->SetIdentity(identity);
    section->Create(NewGuidIfNil(guid));
    return section;
}

boost::shared_ptr<IIdentityRecord> IdentitiesDatabase::CreateIdentityRecord(const std::string& type,
                                                                            const std::string& value,
                                                                            const Guid& identitySection,
                                                                            const Guid& guid) {
    const auto record = boost::make_shared<IdentityRecordImpl>(GetConnections(), List<kRecordList>(), GetJournal());
    record->SetType(type);
    record->SetValue(value);
    record->SetIdentitySection(identitySection);
    record->Create(NewGuidIfNil(guid));
    return record;
}

std::vector<Guid> IdentitiesDatabase::GetAllIdentityGuids(bool excludeDeleted) {
    return ListAllGuids<identities::Identity>(GetConnections(), GetJournal().get(), excludeDeleted);
}

std::vector<Guid> IdentitiesDatabase::GetAllIdentitySectionGuids(bool excludeDeleted) {
    return ListAllGuids<identities::IdentitySection>(GetConnections(), GetJournal().get(), excludeDeleted);
}

std::vector<Guid> IdentitiesDatabase::GetAllIdentityRecordGuids(bool excludeDeleted) {
    return ListAllGuids<identities::IdentityRecord>(GetConnections(), GetJournal().get(), excludeDeleted);
}

std::vector<Guid> IdentitiesDatabase::FindIdentityGuidsByName(const std::string& name, bool excludeDeleted) {
    return ListGuidsWithText<identities::Identity>(GetConnections(), GetJournal().get(), excludeDeleted,
                                                   &identities::Identity::name, name);
}

std::vector<Guid> IdentitiesDatabase::FindIdentitySectionGuidsByType(const std::string& type, bool excludeDeleted) {
    return ListGuidsWithText<identities::IdentitySection>(GetConnections(), GetJournal().get(), excludeDeleted,
                                                          &identities::IdentitySection::type, type);
}

std::vector<Guid> IdentitiesDatabase::FindIdentityGuidsByActive(bool active, bool excludeDeleted) {
    // ((entries.guid==identities.guid)AND(identities.is_active=='1')), reading
    // identities.guid, identities.is_active and entries.is_deleted.
    return ListGuids<identities::Identity>(
        GetConnections(), GetJournal().get(), excludeDeleted,
        [active](const identities::Identity& identity, const entries::Entry& entry) {
            return EntryJoin(entry, identity) &&
                   dao_details::Comparison<bool>(identity.is_active, dao_details::ConditionOperator::kEqual, active);
        },
        [](const identities::Identity& identity, const entries::Entry& entry) {
            return dao_details::SelectorList{&identity.guid, &identity.is_active, &entry.is_deleted};
        });
}

std::vector<Guid> IdentitiesDatabase::FindEntryGuidsByKey(const std::string& key, bool excludeDeleted) {
    return ListEntryGuidsByKey(GetConnections(), GetJournal().get(), excludeDeleted, key);
}

std::vector<Guid> IdentitiesDatabase::FindEntryGuidsHavingKey(const std::string& key, bool excludeDeleted) {
    return FindEntryGuidsByKey(key, excludeDeleted);
}

void IdentitiesDatabase::SubscribeIdentityEvents(IEvents<IIdentity>* events) {
    List<kIdentityList>()->Subscribe(events, nullptr, false);
}

void IdentitiesDatabase::SubscribeIdentityRecordEvents(IEvents<IIdentityRecord>* events) {
    List<kRecordList>()->Subscribe(events, nullptr, false);
}

void IdentitiesDatabase::SubscribeIdentitySectionEvents(IEvents<IIdentitySection>* events) {
    List<kSectionList>()->Subscribe(events, nullptr, false);
}

void IdentitiesDatabase::UnsubscribeIdentityEvents(IEvents<IIdentity>* events) {
    List<kIdentityList>()->Unsubscribe(events, nullptr, false);
}

void IdentitiesDatabase::UnsubscribeIdentityRecordEvents(IEvents<IIdentityRecord>* events) {
    List<kRecordList>()->Unsubscribe(events, nullptr, false);
}

void IdentitiesDatabase::UnsubscribeIdentitySectionEvents(IEvents<IIdentitySection>* events) {
    List<kSectionList>()->Unsubscribe(events, nullptr, false);
}

void IdentitiesDatabase::OnAdded(boost::shared_ptr<IIdentity>) {}

void IdentitiesDatabase::OnChanged(boost::shared_ptr<IIdentity> identity) {
    if (!identity->IsDeleted()) return;
    MarkEachDeleted(identity->GetSectionGuids(true), [this](const Guid& guid) { return GetIdentitySection(guid); });
}

void IdentitiesDatabase::OnDeleted(boost::shared_ptr<IIdentity> identity) {
    DeleteEach(identity->GetSectionGuids(false), [this](const Guid& guid) { return GetIdentitySection(guid); });
}

void IdentitiesDatabase::OnAdded(boost::shared_ptr<IIdentitySection>) {}

void IdentitiesDatabase::OnChanged(boost::shared_ptr<IIdentitySection> section) {
    if (!section->IsDeleted()) return;
    // Records already marked deleted are marked again (their deletion time becomes now).
    MarkEachDeleted(section->GetRecordGuids(false), [this](const Guid& guid) { return GetIdentityRecord(guid); });
}

void IdentitiesDatabase::OnDeleted(boost::shared_ptr<IIdentitySection> section) {
    DeleteEach(section->GetRecordGuids(false), [this](const Guid& guid) { return GetIdentityRecord(guid); });
}

}  // namespace vlt::dao
