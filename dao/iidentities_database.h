#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/guid.h"
#include "dao/ievents.h"
#include "dao/iidentity.h"
#include "dao/iidentity_record.h"
#include "dao/iidentity_section.h"

namespace vlt::dao {

// The identities of one data-access object with their sections and records. Look-ups make
// a fresh entry each call (empty when nothing of that kind has the GUID); listings read
// every connection of the data-access object and give each GUID once, ascending by its
// bytes, leaving out the entries marked deleted when excludeDeleted is set. A nil GUID given
// to a create stands for a new random one; no create checks that the owner it names exists.
// The database is owned through a shared pointer to its concrete class and is never deleted
// through this interface.
class IIdentitiesDatabase {
public:
    virtual boost::shared_ptr<IIdentity> GetIdentity(const Guid& guid) = 0;
    virtual boost::shared_ptr<IIdentitySection> GetIdentitySection(const Guid& guid) = 0;
    virtual boost::shared_ptr<IIdentityRecord> GetIdentityRecord(const Guid& guid) = 0;
    // A stored identity, not active, with its personal data section (type
    // "Identity_Identity", empty name, a new random GUID).
    virtual boost::shared_ptr<IIdentity> CreateIdentity(const std::string& name, const Guid& guid) = 0;
    // A stored section of identity. A section of type "Identity_Identity" first deletes every
    // earlier section of that type of the identity (those marked deleted too), with their
    // records.
    virtual boost::shared_ptr<IIdentitySection> CreateIdentitySection(const std::string& type, const std::string& name,
                                                                      const Guid& identity, const Guid& guid) = 0;
    // A stored record of identitySection; the value is encrypted when the type calls for it.
    virtual boost::shared_ptr<IIdentityRecord> CreateIdentityRecord(const std::string& type, const std::string& value,
                                                                    const Guid& identitySection, const Guid& guid) = 0;
    virtual std::vector<Guid> GetAllIdentityGuids(bool excludeDeleted) = 0;
    virtual std::vector<Guid> GetAllIdentitySectionGuids(bool excludeDeleted) = 0;
    virtual std::vector<Guid> GetAllIdentityRecordGuids(bool excludeDeleted) = 0;
    // The identities whose name is name exactly.
    virtual std::vector<Guid> FindIdentityGuidsByName(const std::string& name, bool excludeDeleted) = 0;
    // The sections of any identity whose type is type exactly.
    virtual std::vector<Guid> FindIdentitySectionGuidsByType(const std::string& type, bool excludeDeleted) = 0;
    // The identities whose active mark is active.
    virtual std::vector<Guid> FindIdentityGuidsByActive(bool active, bool excludeDeleted) = 0;
    // The entries of any kind that own a key/value pair with key.
    virtual std::vector<Guid> FindEntryGuidsByKey(const std::string& key, bool excludeDeleted) = 0;
    // The same as FindEntryGuidsByKey.
    virtual std::vector<Guid> FindEntryGuidsHavingKey(const std::string& key, bool excludeDeleted) = 0;
    // Ordinary (deferred) subscriptions of every change of the kind made through the
    // notification center, whatever the connection. The sink is not owned: unsubscribe it
    // before it goes. std::logic_error "Null pointer argument", "Events already subscribed".
    virtual void SubscribeIdentityEvents(IEvents<IIdentity>* events) = 0;
    virtual void SubscribeIdentityRecordEvents(IEvents<IIdentityRecord>* events) = 0;
    virtual void SubscribeIdentitySectionEvents(IEvents<IIdentitySection>* events) = 0;
    // Remove what the subscriptions added; nothing when it is not there.
    virtual void UnsubscribeIdentityEvents(IEvents<IIdentity>* events) = 0;
    virtual void UnsubscribeIdentityRecordEvents(IEvents<IIdentityRecord>* events) = 0;
    virtual void UnsubscribeIdentitySectionEvents(IEvents<IIdentitySection>* events) = 0;

protected:
    ~IIdentitiesDatabase() = default;
};

}  // namespace vlt::dao
