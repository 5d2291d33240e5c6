// An identity record that is never stored: it stands for a record that a key path names by
// its type alone, so that the policy and checks of a record of that type apply without a
// stored record. Everything that would touch the vault throws std::logic_error
// "Not supported".
#pragma once

#include <string>

#include "dao/iidentity_record.h"

namespace vlt::validator {

class VirtualIdentityRecord : public vlt::dao::IIdentityRecord {
public:
    explicit VirtualIdentityRecord(std::string type) : m_type(std::move(type)) {}

    bool HasKeyValue(const std::string& key) const override;
    std::string GetKeyValue(const std::string& key, const std::string& defaultValue) const override;
    std::vector<std::pair<std::string, std::string>> GetKeyValues() const override;
    void SetKeyValue(const std::string& key, const std::string& value) override;
    void RemoveKeyValue(const std::string& key) override;

    // The nil GUID.
    vlt::dao::Guid GetGuid() const override;
    void SetDeleted(bool deleted) override;
    bool IsDeleted() const override;
    void SetSynchronized(bool synchronized) override;
    bool IsSynchronized() const override;
    // Not-a-date-time until set.
    vlt::dao::PosixTime GetModifiedTime() const override;
    void SetModifiedTime(const vlt::dao::PosixTime& time) override;
    vlt::dao::PosixTime GetDeletedTime() const override;
    void Flush() override;
    void Delete() override;

    std::string GetType() const override;
    void SetType(const std::string& type) override;
    vlt::dao::Guid GetIdentitySection() const override;
    void SetIdentitySection(const vlt::dao::Guid& section) override;
    // Empty until set.
    std::string GetValue() const override;
    void SetValue(const std::string& value) override;
    // Nothing is encrypted: does nothing.
    void ReEncrypt(const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                   const boost::shared_ptr<vlt::crypto::IKey>& oldKey) override;

private:
    std::string m_type;
    std::string m_value;
    vlt::dao::PosixTime m_modified;
};

}  // namespace vlt::validator
