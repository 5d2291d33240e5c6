#include "dao/identity_record_impl.h"

#include "dao/column_text.h"
#include "dao/encrypted_identity_record_types.h"
#include "dao/value_cipher.h"

namespace vlt::dao {

bool IdentityRecordImpl::IsEncryptedType(const std::string& type) {
    return EncryptedIdentityRecordTypes.count(type) != 0;
}

std::string IdentityRecordImpl::GetType() const { return m_row.type; }

void IdentityRecordImpl::SetType(const std::string& type) {
    const bool wasEncrypted = IsEncryptedType(m_row.type);
    const bool encrypted = IsEncryptedType(type);
    if (!m_row.value.empty() && wasEncrypted != encrypted) {
        const boost::shared_ptr<vlt::crypto::IKey> key = GetCryptoKey(m_connections);
        m_row.value = encrypted ? EncryptValue(m_connections, key, m_row.value)
                                : DecryptValue(m_connections, key, m_row.value);
    }
    m_row.type = type;
    Stamp();
}

Guid IdentityRecordImpl::GetIdentitySection() const { return StringToGuid(m_row.identity_section); }

void IdentityRecordImpl::SetIdentitySection(const Guid& section) {
    m_row.identity_section = GuidToString(section);
    Stamp();
}

std::string IdentityRecordImpl::GetValue() const {
    if (!IsEncryptedType(m_row.type)) return m_row.value;
    const boost::shared_ptr<vlt::crypto::IKey> key = GetCryptoKey(m_connections);
    return DecryptValue(m_connections, key, m_row.value);
}

void IdentityRecordImpl::SetValue(const std::string& value) {
    if (IsEncryptedType(m_row.type)) {
        const boost::shared_ptr<vlt::crypto::IKey> key = GetCryptoKey(m_connections);
        m_row.value = EncryptValue(m_connections, key, value);
    } else {
        m_row.value = value;
    }
    Stamp();
}

void IdentityRecordImpl::ReEncrypt(const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                                   const boost::shared_ptr<vlt::crypto::IKey>& oldKey) {
    if (!IsEncryptedType(m_row.type)) return;
    m_row.value = ReEncryptValue(m_connections, newKey, oldKey, m_row.value);
    Flush();
}

}  // namespace vlt::dao
