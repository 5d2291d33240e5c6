// The generic entity operations through which every entity context reads and changes its
// entities: all of a kind, those under a parent, one by GUID, add, update and remove. They
// are written once over the kind's entity-operations trait (bl/account_base_operations_impl.h
// and the memo and identity traits), which supplies
//
//   EntityType, EntityDatabaseType, EntityDaoRecordType
//   GetAllEntityGuids(database)                         -> std::vector<vlt::dao::Guid>
//   TryGetDependentEntityGuids(database, parent, guids) -> bool (false: no such parent)
//   GetEntityDaoRecord(database, guid)                  -> record pointer, empty when none
//   CreateEntityDaoRecord(database, entity)             -> new record, empty on failure
//   FillEntity(database, record)                        -> EntityType
//   UpdateEntityDaoRecord(database, entity, record)
//   Remove(database, record)
//
// and, for kinds whose dependents must all be read (the identity sections), a member
// `static constexpr bool kStrictDependents = true;`: their GetDependentEntities fails on an
// entity that cannot be read instead of tracing it and passing it over.
//
// The public operations answer result codes; the steps beneath them answer true or false.
// Exceptions of the trait, the database or the vectors are not caught (but in the tolerant
// collector); they reach the calling context's frame.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "bl/guid_conversion.h"
#include "dao/guid.h"
#include "oxa/itracer.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/vector.h"

namespace vlt::bl::helpers {

// Where GetDependentEntities reports an entity that it passes over: the context's tracer
// and the name of the context's operation (for example "GetAllWebAccountsInGroup").
struct FailureTraceTarget {
    oxa::ITracer* tracer;
    const char* operationName;
};

template <class TEntityOperations>
class BaseOperations {
public:
    using EntityType = typename TEntityOperations::EntityType;
    using DatabasePtr = boost::shared_ptr<typename TEntityOperations::EntityDatabaseType>;
    using Entities = oxa::types::vector_t<EntityType>;

    // All entities of the kind, in the trait's GUID order: 0; 0x80000046 without a database
    // (entities untouched); 0x8000004b when a listed record cannot be found (entities hold
    // those before it).
    static oxa::result_t GetAllEntities(DatabasePtr database, Entities& entities) {
        if (!database) return oxa::eInvalidArgument;
        const std::vector<vlt::dao::Guid> guids = TEntityOperations::GetAllEntityGuids(database);
        return FillEntities(database, guids, entities) ? oxa::sOk : oxa::eFail;
    }

    // The entities under parentGuid (handed to the trait as it is; a null GUID is the root
    // group of the grouped kinds): 0; 0x80000046 without a database; 0x8000004b when the
    // parent does not exist (entities untouched) or a listed record cannot be found. An
    // entity that fails to be read is traced through target and passed over, except for the
    // kinds with strict dependents.
    static oxa::result_t GetDependentEntities(DatabasePtr database, const oxa::guid_t& parentGuid, Entities& entities,
                                              const FailureTraceTarget& target) {
        if (!database) return oxa::eInvalidArgument;
        std::vector<vlt::dao::Guid> guids;
        if (!TEntityOperations::TryGetDependentEntityGuids(database, ToDaoGuid(parentGuid), guids)) return oxa::eFail;
        bool filled;
        if constexpr (HasStrictDependents())
            filled = FillEntities(database, guids, entities);
        else
            filled = FillEntitiesSkippingFailures(database, guids, entities, target);
        return filled ? oxa::sOk : oxa::eFail;
    }

    // 0 and the entity; 0x80000046 without a database; 0x8000004b when no record has the
    // GUID (a null GUID included), entity untouched.
    static oxa::result_t GetEntity(DatabasePtr database, const oxa::guid_t& guid, EntityType& entity) {
        if (!database) return oxa::eInvalidArgument;
        const auto record = TEntityOperations::GetEntityDaoRecord(database, ToDaoGuid(guid));
        if (!record) return oxa::eFail;
        entity = TEntityOperations::FillEntity(database, record);
        return oxa::sOk;
    }

    // Stores a new entity, whose GUID must be null, and gives it the new record's GUID: 0;
    // 0x80000046 without a database or with a GUID; 0x8000004b when no record was made.
    static oxa::result_t AddEntity(DatabasePtr database, EntityType& entity) {
        if (!database || !IsNullGuid(entity.guid)) return oxa::eInvalidArgument;
        return TryAddEntity(database, entity) ? oxa::sOk : oxa::eFail;
    }

    // Writes the entity into its record: 0; 0x80000046 without a database or with the null
    // GUID; 0x8000004b when no record has the GUID.
    static oxa::result_t UpdateEntity(DatabasePtr database, const EntityType& entity) {
        if (!database || IsNullGuid(entity.guid)) return oxa::eInvalidArgument;
        return TryUpdateEntity(database, entity) ? oxa::sOk : oxa::eFail;
    }

    // Removes the record as the kind removes it: 0; 0x80000046 without a database or with the
    // null GUID; 0x8000004c when no record has the GUID.
    static oxa::result_t RemoveEntity(DatabasePtr database, const oxa::guid_t& guid) {
        if (!database || IsNullGuid(guid)) return oxa::eInvalidArgument;
        return TryRemoveEntity(database, guid) ? oxa::sOk : oxa::eNotFound;
    }

    // The creation is not undone when writing the new record fails.
    static bool TryAddEntity(DatabasePtr database, EntityType& entity) {
        const auto record = TEntityOperations::CreateEntityDaoRecord(database, entity);
        if (!record) return false;
        TEntityOperations::UpdateEntityDaoRecord(database, entity, record);
        entity.guid = ToEntityGuid(record->GetGuid());
        return true;
    }

    static bool TryUpdateEntity(DatabasePtr database, const EntityType& entity) {
        const auto record = TEntityOperations::GetEntityDaoRecord(database, ToDaoGuid(entity.guid));
        if (!record) return false;
        TEntityOperations::UpdateEntityDaoRecord(database, entity, record);
        return true;
    }

    static bool TryRemoveEntity(DatabasePtr database, const oxa::guid_t& guid) {
        const auto record = TEntityOperations::GetEntityDaoRecord(database, ToDaoGuid(guid));
        if (!record) return false;
        TEntityOperations::Remove(database, record);
        return true;
    }

    // The entities of guids in order, after clearing entities; false at the first GUID
    // without a record (entities keep those before it).
    static bool FillEntities(DatabasePtr database, const std::vector<vlt::dao::Guid>& guids, Entities& entities) {
        entities.clear();
        for (const vlt::dao::Guid& guid : guids) {
            const auto record = TEntityOperations::GetEntityDaoRecord(database, guid);
            if (!record) return false;
            entities.push_back(TEntityOperations::FillEntity(database, record));
        }
        return true;
    }

    // As FillEntities, but an exception while one GUID is handled is traced at level 300 as
    // the target's operation name and the exception's text, and that entity is passed over.
    static bool FillEntitiesSkippingFailures(DatabasePtr database, const std::vector<vlt::dao::Guid>& guids,
                                             Entities& entities, const FailureTraceTarget& target) {
        entities.clear();
        for (const vlt::dao::Guid& guid : guids) {
            try {
                const auto record = TEntityOperations::GetEntityDaoRecord(database, guid);
                if (!record) return false;
                entities.push_back(TEntityOperations::FillEntity(database, record));
            } catch (...) {
                oxa::ManageException(target.tracer, oxa::ITracer::kError, target.operationName);
            }
        }
        return true;
    }

private:
    static constexpr bool HasStrictDependents() {
        if constexpr (requires { TEntityOperations::kStrictDependents; })
            return TEntityOperations::kStrictDependents;
        else
            return false;
    }
};

}  // namespace vlt::bl::helpers
