// Where the field policies come from: the policy providers, the static field table of every
// entity kind (field name to provider, in ascending byte order of the names, which is the
// order in which a whole entity is validated) and the policies of identity record values by
// record type. Built once when the library is loaded, read-only afterwards, so any thread
// may read them.
#pragma once

#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "dao/idatabase_entry.h"
#include "validator/validation_model.h"

namespace vlt::validator {

// The policy of one field of a stored entry. Owned through boost::shared_ptr by the field
// tables, never deleted through this interface.
class IFieldPoliciesProvider {
public:
    virtual FieldPolicy GetPolicy(const boost::shared_ptr<vlt::dao::IDatabaseEntry>& entry) const = 0;

protected:
    ~IFieldPoliciesProvider() = default;
};

// One fixed policy whatever the entry (also for an empty pointer).
class SingleFieldPoliciesProvider : public IFieldPoliciesProvider {
public:
    explicit SingleFieldPoliciesProvider(const FieldPolicy& policy) : m_policy(policy) {}
    FieldPolicy GetPolicy(const boost::shared_ptr<vlt::dao::IDatabaseEntry>& entry) const override;

private:
    const FieldPolicy m_policy;
};

// The policy of an identity record's value, by the record's type. std::bad_cast for an
// empty entry or one that is not an identity record; std::out_of_range "map::at:  key not
// found" for a type outside its map.
class IdentityRecordFieldPoliciesProvider : public IFieldPoliciesProvider {
public:
    explicit IdentityRecordFieldPoliciesProvider(std::map<std::string, FieldPolicy> policies)
        : m_policies(std::move(policies)) {}
    FieldPolicy GetPolicy(const boost::shared_ptr<vlt::dao::IDatabaseEntry>& entry) const override;

private:
    const std::map<std::string, FieldPolicy> m_policies;
};

using FieldPoliciesTable = std::map<std::string, boost::shared_ptr<IFieldPoliciesProvider>>;

// The field tables, one per entity kind.
extern const FieldPoliciesTable WebAccountFieldPolicies;
extern const FieldPoliciesTable AppAccountFieldPolicies;
extern const FieldPoliciesTable LoginFieldPolicies;
// Empty: an account icon has no field to validate.
extern const FieldPoliciesTable AccountIconFieldPolicies;
// Web-account and application-account groups alike.
extern const FieldPoliciesTable AccountGroupFieldPolicies;
extern const FieldPoliciesTable BookmarkFieldPolicies;
extern const FieldPoliciesTable BookmarkGroupFieldPolicies;
extern const FieldPoliciesTable SecureMemoFieldPolicies;
extern const FieldPoliciesTable SecureMemoGroupFieldPolicies;
extern const FieldPoliciesTable IdentityFieldPolicies;
// The data section of an identity (type "Identity_Identity").
extern const FieldPoliciesTable PersonalIdentitySectionFieldPolicies;
// The other sections of an identity (credit cards, bank accounts).
extern const FieldPoliciesTable IdentitySectionFieldPolicies;

// The 62 identity record types (field-type keys "Identity_Person_..." to
// "Identity_BankAccount_...") with the policy of their values; section, address and
// bank-card keys have none.
extern const std::map<std::string, FieldPolicy> IdentityRecordTypePolicies;
// "type" of a record, and "value" through one IdentityRecordFieldPoliciesProvider.
extern const FieldPoliciesTable IdentityRecordFieldPolicies;

}  // namespace vlt::validator
