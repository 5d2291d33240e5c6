#include "dao/bank_card_record_impl.h"

#include "dao/value_cipher.h"

namespace vlt::dao {

std::string BankCardRecordImpl::GetValue() const {
    return DecryptValue(m_connections, GetCryptoKey(m_connections), m_row.value);
}

void BankCardRecordImpl::SetValue(const std::string& value) {
    m_row.value = EncryptValue(m_connections, GetCryptoKey(m_connections), value);
    Stamp();
}

void BankCardRecordImpl::ReEncrypt(const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                                   const boost::shared_ptr<vlt::crypto::IKey>& oldKey) {
    m_row.value = ReEncryptValue(m_connections, newKey, oldKey, m_row.value);
    Flush();
}

}  // namespace vlt::dao
