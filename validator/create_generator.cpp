#include "validator/create_generator.h"

#include <boost/make_shared.hpp>

namespace vlt::validator {

GeneratorImpl::GeneratorImpl(const boost::shared_ptr<vlt::dao::IDao>& dao)
    : m_accounts(boost::make_shared<AccountsGeneratorImpl>(dao)),
      m_bookmarks(boost::make_shared<BookmarksGeneratorImpl>(dao)),
      m_secureMemos(boost::make_shared<SecureMemosGeneratorImpl>(dao)),
      m_identities(boost::make_shared<IdentitiesGeneratorImpl>(dao)),
      m_addresses(boost::make_shared<AddressesGeneratorImpl>(dao)),
      m_bankCards(boost::make_shared<BankCardsGeneratorImpl>(dao)) {}

boost::shared_ptr<IGenerator> CreateGenerator(const boost::shared_ptr<vlt::dao::IDao>& dao) {
    return boost::make_shared<GeneratorImpl>(dao);
}

}  // namespace vlt::validator
