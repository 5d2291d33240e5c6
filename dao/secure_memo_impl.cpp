#include "dao/secure_memo_impl.h"

#include "dao/value_cipher.h"

namespace vlt::dao {

std::string SecureMemoImpl::GetContent() const {
    const boost::shared_ptr<vlt::crypto::IKey> key = GetCryptoKey(m_connections);
    return DecryptValue(m_connections, key, m_row.content);
}

void SecureMemoImpl::SetContent(const std::string& content) {
    const boost::shared_ptr<vlt::crypto::IKey> key = GetCryptoKey(m_connections);
    m_row.content = EncryptValue(m_connections, key, content);
    Stamp();
}

void SecureMemoImpl::ReEncrypt(const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                               const boost::shared_ptr<vlt::crypto::IKey>& oldKey) {
    m_row.content = ReEncryptValue(m_connections, newKey, oldKey, m_row.content);
    Flush();
}

}  // namespace vlt::dao
