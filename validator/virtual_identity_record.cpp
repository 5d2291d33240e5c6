#include "validator/virtual_identity_record.h"

#include <stdexcept>

namespace vlt::validator {

namespace {

[[noreturn]] void NotSupported() { throw std::logic_error("Not supported"); }

}  // namespace

bool VirtualIdentityRecord::HasKeyValue(const std::string&) const { return false; }
std::string VirtualIdentityRecord::GetKeyValue(const std::string&, const std::string&) const { NotSupported(); }
std::vector<std::pair<std::string, std::string>> VirtualIdentityRecord::GetKeyValues() const { NotSupported(); }
void VirtualIdentityRecord::SetKeyValue(const std::string&, const std::string&) { NotSupported(); }
void VirtualIdentityRecord::RemoveKeyValue(const std::string&) { NotSupported(); }

vlt::dao::Guid VirtualIdentityRecord::GetGuid() const { return vlt::dao::Guid{}; }
void VirtualIdentityRecord::SetDeleted(bool) { NotSupported(); }
bool VirtualIdentityRecord::IsDeleted() const { return false; }
void VirtualIdentityRecord::SetSynchronized(bool) { NotSupported(); }
bool VirtualIdentityRecord::IsSynchronized() const { return false; }
vlt::dao::PosixTime VirtualIdentityRecord::GetModifiedTime() const { return m_modified; }
void VirtualIdentityRecord::SetModifiedTime(const vlt::dao::PosixTime& time) { m_modified = time; }
vlt::dao::PosixTime VirtualIdentityRecord::GetDeletedTime() const { NotSupported(); }
void VirtualIdentityRecord::Flush() { NotSupported(); }
void VirtualIdentityRecord::Delete() { NotSupported(); }

std::string VirtualIdentityRecord::GetType() const { return m_type; }
void VirtualIdentityRecord::SetType(const std::string& type) { m_type = type; }
vlt::dao::Guid VirtualIdentityRecord::GetIdentitySection() const { NotSupported(); }
void VirtualIdentityRecord::SetIdentitySection(const vlt::dao::Guid&) { NotSupported(); }
std::string VirtualIdentityRecord::GetValue() const { return m_value; }
void VirtualIdentityRecord::SetValue(const std::string& value) { m_value = value; }
void VirtualIdentityRecord::ReEncrypt(const boost::shared_ptr<vlt::crypto::IKey>&,
                                      const boost::shared_ptr<vlt::crypto::IKey>&) {}

}  // namespace vlt::validator
