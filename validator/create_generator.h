// The root of the default-name generators: one generator per record family, all over one
// data-access object. Plain interfaces owned through boost::shared_ptr.
#pragma once

#include <boost/shared_ptr.hpp>

#include "dao/idao.h"
#include "validator/entity_generators.h"
#include "validator/record_generators.h"

namespace vlt::validator {

class IGenerator {
public:
    // The same per-family object on every call.
    virtual boost::shared_ptr<IAccountsGenerator> GetAccountsGenerator() = 0;
    virtual boost::shared_ptr<IBookmarksGenerator> GetBookmarksGenerator() = 0;
    virtual boost::shared_ptr<ISecureMemosGenerator> GetSecureMemosGenerator() = 0;
    virtual boost::shared_ptr<IIdentitiesGenerator> GetIdentitiesGenerator() = 0;
    virtual boost::shared_ptr<IAddressesGenerator> GetAddressesGenerator() = 0;
    virtual boost::shared_ptr<IBankCardsGenerator> GetBankCardsGenerator() = 0;

protected:
    ~IGenerator() = default;
};

class GeneratorImpl : public IGenerator {
public:
    // Makes the six generators, without a default-name provider; nothing reaches dao.
    explicit GeneratorImpl(const boost::shared_ptr<vlt::dao::IDao>& dao);

    boost::shared_ptr<IAccountsGenerator> GetAccountsGenerator() override { return m_accounts; }
    boost::shared_ptr<IBookmarksGenerator> GetBookmarksGenerator() override { return m_bookmarks; }
    boost::shared_ptr<ISecureMemosGenerator> GetSecureMemosGenerator() override { return m_secureMemos; }
    boost::shared_ptr<IIdentitiesGenerator> GetIdentitiesGenerator() override { return m_identities; }
    boost::shared_ptr<IAddressesGenerator> GetAddressesGenerator() override { return m_addresses; }
    boost::shared_ptr<IBankCardsGenerator> GetBankCardsGenerator() override { return m_bankCards; }

private:
    // Released in reverse order.
    const boost::shared_ptr<IAccountsGenerator> m_accounts;
    const boost::shared_ptr<IBookmarksGenerator> m_bookmarks;
    const boost::shared_ptr<ISecureMemosGenerator> m_secureMemos;
    const boost::shared_ptr<IIdentitiesGenerator> m_identities;
    const boost::shared_ptr<IAddressesGenerator> m_addresses;
    const boost::shared_ptr<IBankCardsGenerator> m_bankCards;
};

// A new generator root over dao (which must not be empty).
boost::shared_ptr<IGenerator> CreateGenerator(const boost::shared_ptr<vlt::dao::IDao>& dao);

}  // namespace vlt::validator
