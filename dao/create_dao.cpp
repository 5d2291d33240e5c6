#include "dao/create_dao.h"

#include <cstdint>

#include <boost/make_shared.hpp>

#include "crypto/impl/sqlite3_exception.h"
#include "dao/dao_exceptions.h"
#include "dao/database_impl.h"
#include "dao/notification_center.h"
#include "dao/sqlcrypto.h"

namespace vlt::dao {

namespace {

using vlt::crypto::sqlite::SQLite3Exception;

// Opens the connection with open() and makes the data-access object over it; a storage
// error becomes the data-access exception of its code: Own for ownCode (the open's own
// refusal), DaoDatabaseException for every other code.
template <typename Own, typename Open>
boost::shared_ptr<IDao> OpenDao(std::int32_t ownCode, Open open) {
    try {
        const sqlite3_wrapper::SQLCrypto connection = open();
        return boost::make_shared<DatabaseImpl>(connection, boost::make_shared<NotificationCenter>());
    } catch (const SQLite3Exception& error) {
        if (error.GetCode() == ownCode) throw Own();
        throw DaoDatabaseException(error.what());
    }
}

}  // namespace

boost::shared_ptr<IDao> CreateDao(const boost::shared_ptr<vlt::crypto::ICrypto>& crypto,
                                  const boost::shared_ptr<vlt::crypto::IPasswordBasedCrypto>& passwordBasedCrypto,
                                  const boost::shared_ptr<vlt::crypto::IHashedMessageAuthenticationCode>& hmac,
                                  const vlt::crypto::SafeString8_t& password, const std::string& path) {
    return OpenDao<DaoPasswordException>(vlt::crypto::sqlite::kIncorrectPassword, [&] {
        return sqlite3_wrapper::SQLCrypto(path, password, crypto, passwordBasedCrypto, hmac);
    });
}

boost::shared_ptr<IDao> CreateDaoWithToken(
    const boost::shared_ptr<vlt::crypto::ICrypto>& crypto,
    const boost::shared_ptr<vlt::crypto::IPasswordBasedCrypto>& passwordBasedCrypto,
    const boost::shared_ptr<vlt::crypto::IHashedMessageAuthenticationCode>& hmac,
    const boost::shared_ptr<IToken>& token, const std::string& path) {
    // No token opens nothing, as a token that does not match would not.
    if (!token) throw DaoInvalidAccessTokenException();
    return OpenDao<DaoInvalidAccessTokenException>(vlt::crypto::sqlite::kInvalidAccessToken, [&] {
        const vlt::crypto::Buffer bytes = token->GetValue();
        return sqlite3_wrapper::SQLCrypto(path, bytes, crypto, passwordBasedCrypto, hmac);
    });
}

}  // namespace vlt::dao
