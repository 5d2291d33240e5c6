// The fields of the identity sections and their records. Each optional field of a section
// entity is kept in a record of its own, whose type key is the field's key
// (bl/entity/field_type_keys.h) and whose value is a UTF-8 text: a field holds a value
// exactly when the section has a record of its key. Records are matched by type key only; a
// record whose key belongs to no field of the section's kind is never read, changed or
// deleted.
//
// Stored texts: a text field as UTF-8; a flag as "1" or "0" (only "1" reads as true); a
// date as the record layer's date-time text in whole seconds; an enumeration in its stored
// code (dao/identity_value_codes.h).
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "bl/entity/entity_enums.h"
#include "bl/entity/identity_entities.h"
#include "bl/identity_base_operations_impl.h"
#include "dao/iidentities_database.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/string.h"

namespace vlt::bl::helpers {

// Sets every field of the entity from the record of its key, or clears it when the section
// has none (the section's GUIDs and name are not touched). A text that is not valid UTF-8
// throws std::bad_cast; an enumeration text that cannot be read, or lies outside the
// enumeration, reads as the enumeration's default (TimeZone: UTC, CreditCardColor: no
// colour, others 0); a date text that is no date-time text reads as 0, while a stored date
// before 1601 (the empty text too) throws oxa::datetime::TimeSystemError. A failure leaves
// the fields visited before it set.
void ReadSectionFields(const RecordsByType& records, vlt::bl::entity::DataSectionEntity& entity);
void ReadSectionFields(const RecordsByType& records, vlt::bl::entity::BankAccountSectionEntity& entity);
void ReadSectionFields(const RecordsByType& records, vlt::bl::entity::CreditCardSectionEntity& entity);

// Stores every field of the entity: a field with a value updates its record (SetValue and
// Flush) or creates one in the section entity.guid; an empty field deletes its record. An
// enumeration value not below the enumeration's bound, taken as a signed number, is stored
// as its default. A text that does not convert throws std::bad_cast, a date before 1601
// oxa::datetime::TimeSystemError; what was written before a failure stays.
void WriteSectionFields(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const RecordsByType& records,
                        const vlt::bl::entity::DataSectionEntity& entity);
void WriteSectionFields(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const RecordsByType& records,
                        const vlt::bl::entity::BankAccountSectionEntity& entity);
void WriteSectionFields(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const RecordsByType& records,
                        const vlt::bl::entity::CreditCardSectionEntity& entity);

// The entity value of a stored text, for texts, flags and dates (as ReadSectionFields reads
// them).
void FromRecordValue(const std::string& text, oxa::string16_t& value);
void FromRecordValue(const std::string& text, bool& value);
void FromRecordValue(const std::string& text, oxa::datetime_t& value);

// The stored text of an entity value (as WriteSectionFields stores it).
std::string ToRecordValue(const oxa::string16_t& value);
std::string ToRecordValue(bool value);
std::string ToRecordValue(const oxa::datetime_t& value);
std::string ToRecordValue(vlt::bl::entity::Gender::Type value);
std::string ToRecordValue(vlt::bl::entity::Language::Type value);
std::string ToRecordValue(vlt::bl::entity::MartialStatus::Type value);
std::string ToRecordValue(vlt::bl::entity::Country::Type value);
std::string ToRecordValue(vlt::bl::entity::TimeZone::Type value);
std::string ToRecordValue(vlt::bl::entity::PaymentMethod::Type value);
std::string ToRecordValue(vlt::bl::entity::Currency::Type value);
std::string ToRecordValue(vlt::bl::entity::CardType::Type value);
std::string ToRecordValue(vlt::bl::entity::CreditCardColor::Type value);
std::string ToRecordValue(vlt::bl::entity::BankAccountType::Type value);

}  // namespace vlt::bl::helpers
