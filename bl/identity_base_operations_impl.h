// Identities between their entity values and the rows of the identities database, and the
// record-level access that the identity context needs for the sections of an identity (how
// a section's fields map onto its records is bl/identity_section_fields.h).
//
// An identity is stored as an identity row (name, active mark), its section rows (type key,
// name) and the record rows of each section (type key, value text). Nothing here erases a
// row: removal marks it deleted.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "bl/entity/identity_entities.h"
#include "dao/guid.h"
#include "dao/iidentities_database.h"

namespace vlt::bl::helpers {

// The live records of one section by type key, one record per key.
using RecordsByType = std::map<std::string, boost::shared_ptr<vlt::dao::IIdentityRecord>>;
// The live records of one section by GUID (ordered by the 16 bytes, first byte first).
using RecordsByGuid = std::map<vlt::dao::Guid, boost::shared_ptr<vlt::dao::IIdentityRecord>>;

// The entity operations of identities, over which the generic operations of
// bl/base_operations.h run. A null database or identity where one is used is a require
// violation (NullPointerException); texts that do not convert throw std::bad_cast; the
// database's exceptions pass unchanged.
struct IdentityEntityOperations {
    using EntityDatabaseType = vlt::dao::IIdentitiesDatabase;
    using EntityDaoRecordType = vlt::dao::IIdentity;
    using EntityType = vlt::bl::entity::IdentityEntity;

    // Identities whose active flag is set and that are not marked deleted.
    static std::uint32_t GetActiveEntitiesNumber(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> identityDatabase);
    // Every identity not marked deleted, ascending by GUID.
    static std::vector<vlt::dao::Guid> GetAllEntityGuids(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database);
    // The identity with the GUID (also one marked deleted); empty when there is none.
    static boost::shared_ptr<vlt::dao::IIdentity> GetEntityDaoRecord(
        boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const vlt::dao::Guid& guid);
    // A new identity row with the entity's name under a new random GUID; the entity's GUID
    // and active flag are not used (UpdateEntityDaoRecord writes the flag).
    static boost::shared_ptr<vlt::dao::IIdentity> CreateEntityDaoRecord(
        boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const vlt::bl::entity::IdentityEntity& entity);
    // GUID, name and active flag of the row; the database is not used and may be null.
    static vlt::bl::entity::IdentityEntity FillEntity(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                                                      boost::shared_ptr<vlt::dao::IIdentity> identityRecord);
    // Name, then active flag, then Flush; the row's GUID is never written. A name that does
    // not convert fails before anything is set.
    static void UpdateEntityDaoRecord(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                                      const vlt::bl::entity::IdentityEntity& entity,
                                      boost::shared_ptr<vlt::dao::IIdentity> identityRecord);
    // Marks the identity deleted and stores it; its sections and records stay as they are.
    static void Remove(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                       boost::shared_ptr<vlt::dao::IIdentity> identityRecord);
};

// Add the section's records that are not marked deleted to records, under their type key or
// their GUID, visiting them in ascending GUID order: a key already in the map takes the
// record visited later (of two records of one type key the one with the greater GUID). A
// listed record that cannot be fetched is skipped. The maps are not cleared first.
void GetSectionRecordsByType(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                             boost::shared_ptr<vlt::dao::IIdentitySection> section, RecordsByType& records);
void GetSectionRecordsByGuid(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                             boost::shared_ptr<vlt::dao::IIdentitySection> section, RecordsByGuid& records);

// A new section row of the entity's kind for the entity's identityGuid under a new random
// GUID (the entity's own GUID is not used). A data section has an empty name and replaces
// the identity's earlier data sections; the other kinds take the entity's name.
boost::shared_ptr<vlt::dao::IIdentitySection> CreateSectionDaoRecord(
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const vlt::bl::entity::DataSectionEntity& entity);
boost::shared_ptr<vlt::dao::IIdentitySection> CreateSectionDaoRecord(
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
    const vlt::bl::entity::BankAccountSectionEntity& entity);
boost::shared_ptr<vlt::dao::IIdentitySection> CreateSectionDaoRecord(
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
    const vlt::bl::entity::CreditCardSectionEntity& entity);

// Replaces guids with the identity's sections of the kind of SectionEntity
// (DataSectionEntity, BankAccountSectionEntity or CreditCardSectionEntity), ascending by
// GUID; excludeDeleted leaves out those marked deleted.
template <class SectionEntity>
void GetIdentitySectionGuids(boost::shared_ptr<vlt::dao::IIdentity> identity, bool excludeDeleted,
                             std::vector<vlt::dao::Guid>& guids);

}  // namespace vlt::bl::helpers
