// The translation between the entity values of the secure memo family and the records of the
// secure memos database: one class of static operations per stored kind, each a trait of the
// generic entity operations (bl/base_operations.h).
//
// Every operation works on the database its caller hands in. A null database or record is a
// require violation ("database"; "secureMemoRecord", "secureMemoGroupRecord"). Texts cross as
// UTF-16 on the entity side and multibyte (UTF-8) on the record side; a text that does not
// convert throws std::bad_cast. A memo's content crosses as plain text: the record encrypts
// what it is given and decrypts what it gives.
//
// Root group: a null parentGroupGuid in a memo entity stands for the root memo group, and
// the root memo group's GUID in a record reads back as null. Memo groups all lie directly
// under the root memo group.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "bl/entity/secure_memo_entities.h"
#include "dao/guid.h"
#include "dao/igroup.h"
#include "dao/isecure_memo.h"
#include "dao/isecure_memos_database.h"

namespace vlt::bl::helpers {

using SecureMemosDatabasePtr = boost::shared_ptr<vlt::dao::ISecureMemosDatabase>;

struct SecureMemoEntityOperations {
    using EntityDatabaseType = vlt::dao::ISecureMemosDatabase;
    using EntityDaoRecordType = vlt::dao::ISecureMemo;
    using EntityType = entity::SecureMemoEntity;
    using RecordPtr = boost::shared_ptr<EntityDaoRecordType>;

    // The memos not marked deleted, ascending by GUID.
    static std::vector<vlt::dao::Guid> GetAllEntityGuids(SecureMemosDatabasePtr database);
    static RecordPtr GetEntityDaoRecord(SecureMemosDatabasePtr database, const vlt::dao::Guid& guid);
    // The memos (not marked deleted) of the memo group parentGuid (null: the root memo
    // group); false, guids untouched, when there is no such group.
    static bool TryGetDependentEntityGuids(SecureMemosDatabasePtr database, const vlt::dao::Guid& parentGuid,
                                           std::vector<vlt::dao::Guid>& guids);
    // A new stored memo (random GUID, the entity's own is ignored) with the entity's name and
    // parent group and no content; the content is for UpdateEntityDaoRecord.
    static RecordPtr CreateEntityDaoRecord(SecureMemosDatabasePtr database, const EntityType& entity);
    static EntityType FillEntity(SecureMemosDatabasePtr database, RecordPtr secureMemoRecord);
    // Name, content and parent group, then Flush: the record is stamped and due for
    // synchronization.
    static void UpdateEntityDaoRecord(SecureMemosDatabasePtr database, const EntityType& entity,
                                      RecordPtr secureMemoRecord);
    // Marks the memo deleted and stores it; its group is not touched.
    static void Remove(SecureMemosDatabasePtr database, RecordPtr secureMemoRecord);
};

struct SecureMemoGroupEntityOperations {
    using EntityDatabaseType = vlt::dao::ISecureMemosDatabase;
    using EntityDaoRecordType = vlt::dao::IGroup;
    using EntityType = entity::SecureMemoGroupEntity;
    using RecordPtr = boost::shared_ptr<EntityDaoRecordType>;

    // The memo groups not marked deleted, ascending by GUID; never the root memo group.
    static std::vector<vlt::dao::Guid> GetAllEntityGuids(SecureMemosDatabasePtr database);
    // The GUID as it is: the null GUID finds no group, the root memo group's GUID finds the
    // root memo group (removing it would have the record layer mark everything below it
    // deleted: callers that remove keep it out).
    static RecordPtr GetEntityDaoRecord(SecureMemosDatabasePtr database, const vlt::dao::Guid& guid);
    // A new stored group under the root memo group (random GUID) with the entity's name.
    static RecordPtr CreateEntityDaoRecord(SecureMemosDatabasePtr database, const EntityType& entity);
    static EntityType FillEntity(SecureMemosDatabasePtr database, RecordPtr secureMemoGroupRecord);
    // The name, then Flush.
    static void UpdateEntityDaoRecord(SecureMemosDatabasePtr database, const EntityType& entity,
                                      RecordPtr secureMemoGroupRecord);
    // Moves the group's memos (those marked deleted too) to the root memo group, then marks
    // the group deleted and stores it.
    static void Remove(SecureMemosDatabasePtr database, RecordPtr secureMemoGroupRecord);
};

}  // namespace vlt::bl::helpers
