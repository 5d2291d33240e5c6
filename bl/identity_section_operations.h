// The sections of an identity between their entity values and the rows of the identities
// database: the entity operations over which the generic list, add, update and remove of
// bl/base_operations.h run for the data, bank-account and credit-card sections.
//
// A section is one section row (its kind's type key, a name, the owning identity) and one
// record row per field that holds a value (bl/identity_section_fields.h). The data section
// has no name: it is created with an empty one, which is never read or written afterwards.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "bl/entity/identity_entities.h"
#include "bl/guid_conversion.h"
#include "bl/identity_base_operations_impl.h"
#include "bl/identity_section_fields.h"
#include "code_contracts/pointer_contracts.h"
#include "dao/guid.h"
#include "dao/iidentities_database.h"
#include "dao/iidentity.h"
#include "dao/iidentity_section.h"
#include "oxa/rtl/text_conversion.h"

namespace vlt::bl::helpers {

// SectionEntityType: DataSectionEntity, BankAccountSectionEntity or CreditCardSectionEntity.
// A null database, or a null section where one is used, is a require violation
// (NullPointerException, "database" / "section"); texts that do not convert throw
// std::bad_cast; the database's exceptions pass unchanged. Nothing is caught.
template <class SectionEntityType>
struct SectionEntityOperations {
    using EntityType = SectionEntityType;
    using EntityDatabaseType = vlt::dao::IIdentitiesDatabase;
    using EntityDaoRecordType = vlt::dao::IIdentitySection;

    // Every listed section must be read: a section that cannot be fails the listing.
    static constexpr bool kStrictDependents = true;
    // Whether the kind's section row carries the entity's name.
    static constexpr bool kHasName = !std::is_same_v<EntityType, vlt::bl::entity::DataSectionEntity>;

    // The section with the GUID, of any kind, also one marked deleted; empty when none.
    static boost::shared_ptr<vlt::dao::IIdentitySection> GetEntityDaoRecord(
        boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const vlt::dao::Guid& guid) {
        CODE_CONTRACTS_NOT_NULL(database, code_contracts::RequireViolationException);
        return database->GetIdentitySection(guid);
    }

    // A new section row of the kind for the entity's identityGuid under a new random GUID
    // (empty when the database gives none); no field is written. A data section replaces
    // the identity's earlier data sections.
    static boost::shared_ptr<vlt::dao::IIdentitySection> CreateEntityDaoRecord(
        boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const EntityType& entity) {
        CODE_CONTRACTS_NOT_NULL(database, code_contracts::RequireViolationException);
        return CreateSectionDaoRecord(database, entity);
    }

    // Writes the entity into section: the name (stamping the section even when it does not
    // change), then every field by the rule of WriteSectionFields, then Flush of the section.
    // The records that writing creates belong to section whatever GUID the entity carries,
    // so that a section just created (the entity's GUID still null) owns its records. The
    // section's identity, kind and deleted mark are not changed.
    static void UpdateEntityDaoRecord(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                                      const EntityType& entity, boost::shared_ptr<vlt::dao::IIdentitySection> section) {
        CODE_CONTRACTS_NOT_NULL(database, code_contracts::RequireViolationException);
        CODE_CONTRACTS_NOT_NULL(section, code_contracts::RequireViolationException);
        if constexpr (kHasName) section->SetName(oxa::text::Cast<std::string>(entity.name));
        RecordsByType records;
        GetSectionRecordsByType(database, section, records);
        const oxa::guid_t sectionGuid = ToEntityGuid(section->GetGuid());
        if (entity.guid == sectionGuid) {
            WriteSectionFields(database, records, entity);
        } else {
            EntityType owned = entity;
            owned.guid = sectionGuid;
            WriteSectionFields(database, records, owned);
        }
        section->Flush();
    }

    // The entity of section: its GUID, its name (not for a data section) and every field
    // from the section's records that are not marked deleted. identityGuid stays null.
    static EntityType FillEntity(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                                 boost::shared_ptr<vlt::dao::IIdentitySection> section) {
        CODE_CONTRACTS_NOT_NULL(database, code_contracts::RequireViolationException);
        CODE_CONTRACTS_NOT_NULL(section, code_contracts::RequireViolationException);
        EntityType entity{};
        entity.guid = ToEntityGuid(section->GetGuid());
        if constexpr (kHasName) entity.name = oxa::text::Cast<oxa::string16_t>(section->GetName());
        RecordsByType records;
        GetSectionRecordsByType(database, section, records);
        ReadSectionFields(records, entity);
        return entity;
    }

    // False, with guids untouched, when no identity has identityGuid; else guids becomes the
    // identity's sections of the kind that are not marked deleted, ascending by GUID.
    static bool TryGetDependentEntityGuids(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                                           const vlt::dao::Guid& identityGuid, std::vector<vlt::dao::Guid>& guids) {
        CODE_CONTRACTS_NOT_NULL(database, code_contracts::RequireViolationException);
        const boost::shared_ptr<vlt::dao::IIdentity> identity = database->GetIdentity(identityGuid);
        if (!identity) return false;
        constexpr bool kExcludeDeleted = true;
        GetIdentitySectionGuids<EntityType>(identity, kExcludeDeleted, guids);
        return true;
    }

    // Marks section deleted and stores it; its records stay as they are.
    static void Remove(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                       boost::shared_ptr<vlt::dao::IIdentitySection> section) {
        CODE_CONTRACTS_NOT_NULL(database, code_contracts::RequireViolationException);
        CODE_CONTRACTS_NOT_NULL(section, code_contracts::RequireViolationException);
        section->SetDeleted(true);
        section->Flush();
    }
};

using DataSectionOperations = SectionEntityOperations<vlt::bl::entity::DataSectionEntity>;
using BankAccountSectionOperations = SectionEntityOperations<vlt::bl::entity::BankAccountSectionEntity>;
using CreditCardSectionOperations = SectionEntityOperations<vlt::bl::entity::CreditCardSectionEntity>;

}  // namespace vlt::bl::helpers
