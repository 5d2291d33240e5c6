#include "dao/login_impl.h"

#include <utility>

#include "dao/column_text.h"
#include "dao/guid_listings.h"
#include "dao/value_cipher.h"

namespace vlt::dao {

LoginImpl::LoginImpl(const ConnectionList& connections, boost::shared_ptr<Subscription> subscription,
                     boost::shared_ptr<Journal> journal)
    : Base(connections, std::move(subscription), std::move(journal)) {}

LoginImpl::LoginImpl(const LoginImpl& source, const ConnectionList& connections,
                     boost::shared_ptr<Subscription> subscription, boost::shared_ptr<Journal> journal)
    : Base(source.GetEntryRow(), source.GetRow(), connections, std::move(subscription), std::move(journal)) {}

std::string LoginImpl::GetUserName() const { return m_row.username; }

void LoginImpl::SetUserName(const std::string& userName) {
    m_row.username = userName;
    Stamp();
}

std::string LoginImpl::GetPassword() const {
    // The key first: also an empty column needs a connection with a page codec.
    return DecryptPassword(GetCryptoKey(m_connections), m_row.password);
}

void LoginImpl::SetPassword(const std::string& password) {
    m_row.password = EncryptPassword(GetCryptoKey(m_connections), password);
    Stamp();
}

std::string LoginImpl::GetComment() const { return m_row.comment; }

void LoginImpl::SetComment(const std::string& comment) {
    m_row.comment = comment;
    Stamp();
}

boost::optional<PosixTime> LoginImpl::GetExpirationDate() const {
    if (m_row.expiration_date.empty()) return boost::none;
    return StringToDateTime(m_row.expiration_date);
}

void LoginImpl::SetExpirationDate(const boost::optional<PosixTime>& date) {
    m_row.expiration_date = date ? DateTimeToString(*date) : std::string();
    Stamp();
}

std::vector<Guid> LoginImpl::GetAccountLinkGuids(bool skipDeleted) const {
    return ListGuidsWithText<accounts::AccountLogin>(m_connections, m_journal.get(), skipDeleted,
                                                     &accounts::AccountLogin::login, m_row.guid);
}

void LoginImpl::ReEncrypt(const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                          const boost::shared_ptr<vlt::crypto::IKey>& oldKey) {
    m_row.password = ReEncryptValue(m_connections, newKey, oldKey, m_row.password);
    Flush();
}

std::string LoginImpl::EncryptPassword(const boost::shared_ptr<vlt::crypto::IKey>& key,
                                       const std::string& plaintext) const {
    return EncryptValue(m_connections, key, plaintext);
}

std::string LoginImpl::DecryptPassword(const boost::shared_ptr<vlt::crypto::IKey>& key,
                                       const std::string& stored) const {
    return DecryptValue(m_connections, key, stored);
}

}  // namespace vlt::dao
