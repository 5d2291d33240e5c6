#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/base_entries_database.h"
#include "dao/database.h"
#include "dao/guid.h"
#include "dao/ievents.h"
#include "dao/iidentities_database.h"
#include "dao/journal.h"
#include "dao/notification_center.h"

namespace vlt::dao {

// The identities database of one data-access object, made with boost::make_shared over the
// data-access object's connection list, notification center and journal (none for the one
// over the vault file). Identities are IdentityImpl entries (table "identities"), their
// sections IdentitySectionImpl entries ("identity_sections"), the sections' records
// IdentityRecordImpl entries ("identity_records"). Every listing applies the journal.
//
// From construction to destruction the database is an immediate subscriber of the
// identities and sections whose working connection is its own, and carries their changes
// down inside their Flush or Delete: an identity flushed while marked deleted marks its
// sections not yet marked deleted (and through them their records) deleted, a section
// flushed while marked deleted marks all its records deleted, and a deleted identity or
// section takes its sections or records with it. Construction fails with std::out_of_range
// for an empty list and DaoAccessViolationException when the working connection is gone;
// nothing is subscribed then.
class IdentitiesDatabase final : public BaseEntriesDatabase<IIdentitiesDatabase>,
                                 protected IEvents<IIdentity>,
                                 protected IEvents<IIdentitySection> {
public:
    IdentitiesDatabase(const ConnectionList& connections, const boost::shared_ptr<NotificationCenter>& center,
                       const boost::shared_ptr<Journal>& journal);
    // Removes the database's own subscriptions; clients' subscriptions stay.
    ~IdentitiesDatabase();

    // On the working connection: the tables "identities", "identity_sections" and
    // "identity_records" when they are missing. Identities have no root group.
    void CreateTables();

    boost::shared_ptr<IIdentity> GetIdentity(const Guid& guid) override;
    boost::shared_ptr<IIdentitySection> GetIdentitySection(const Guid& guid) override;
    boost::shared_ptr<IIdentityRecord> GetIdentityRecord(const Guid& guid) override;
    boost::shared_ptr<IIdentity> CreateIdentity(const std::string& name, const Guid& guid) override;
    boost::shared_ptr<IIdentitySection> CreateIdentitySection(const std::string& type, const std::string& name,
                                                              const Guid& identity, const Guid& guid) override;
    boost::shared_ptr<IIdentityRecord> CreateIdentityRecord(const std::string& type, const std::string& value,
                                                            const Guid& identitySection, const Guid& guid) override;
    std::vector<Guid> GetAllIdentityGuids(bool excludeDeleted) override;
    std::vector<Guid> GetAllIdentitySectionGuids(bool excludeDeleted) override;
    std::vector<Guid> GetAllIdentityRecordGuids(bool excludeDeleted) override;
    std::vector<Guid> FindIdentityGuidsByName(const std::string& name, bool excludeDeleted) override;
    std::vector<Guid> FindIdentitySectionGuidsByType(const std::string& type, bool excludeDeleted) override;
    std::vector<Guid> FindIdentityGuidsByActive(bool active, bool excludeDeleted) override;
    std::vector<Guid> FindEntryGuidsByKey(const std::string& key, bool excludeDeleted) override;
    std::vector<Guid> FindEntryGuidsHavingKey(const std::string& key, bool excludeDeleted) override;
    void SubscribeIdentityEvents(IEvents<IIdentity>* events) override;
    void SubscribeIdentityRecordEvents(IEvents<IIdentityRecord>* events) override;
    void SubscribeIdentitySectionEvents(IEvents<IIdentitySection>* events) override;
    void UnsubscribeIdentityEvents(IEvents<IIdentity>* events) override;
    void UnsubscribeIdentityRecordEvents(IEvents<IIdentityRecord>* events) override;
    void UnsubscribeIdentitySectionEvents(IEvents<IIdentitySection>* events) override;

private:
    // The identity and section events of the working connection.
    void OnAdded(boost::shared_ptr<IIdentity> identity) override;
    void OnChanged(boost::shared_ptr<IIdentity> identity) override;
    void OnDeleted(boost::shared_ptr<IIdentity> identity) override;
    void OnAdded(boost::shared_ptr<IIdentitySection> section) override;
    void OnChanged(boost::shared_ptr<IIdentitySection> section) override;
    void OnDeleted(boost::shared_ptr<IIdentitySection> section) override;

    // A stored section: name, type and identity set in this order, then Create under guid
    // or a new random GUID.
    boost::shared_ptr<IIdentitySection> NewSection(const std::string& type, const std::string& name,
                                                   const Guid& identity, const Guid& guid);
};

}  // namespace vlt::dao
