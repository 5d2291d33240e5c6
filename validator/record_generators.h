// The default names of bank cards (after the issuing bank) and addresses (after the first
// and last name), unique among the entries of the kind that are not marked deleted.
#pragma once

#include <string>

#include "dao/entity_interfaces_fwd.h"
#include "validator/base_entries_generator_impl.h"

namespace vlt::validator {

class IBankCardsGenerator {
public:
    // Names the card while its name is automatic; listener may be null.
    virtual void GenerateName(const boost::shared_ptr<vlt::dao::IBankCard>& card,
                              IFieldChangeListener<vlt::dao::IBankCard>* listener) = 0;
    // An empty pointer removes the provider.
    virtual void SetDefaultNameProvider(const boost::shared_ptr<IDefaultNameProvider>& provider) = 0;

protected:
    ~IBankCardsGenerator() = default;
};

class IAddressesGenerator {
public:
    virtual void GenerateName(const boost::shared_ptr<vlt::dao::IAddress>& address,
                              IFieldChangeListener<vlt::dao::IAddress>* listener) = 0;
    virtual void SetDefaultNameProvider(const boost::shared_ptr<IDefaultNameProvider>& provider) = 0;

protected:
    ~IAddressesGenerator() = default;
};

// Base name: the issuing-bank record's value, else the provider's text, else
// "New bank card".
class BankCardsGeneratorImpl : public BaseEntriesGeneratorImpl<IBankCardsGenerator> {
public:
    using BaseEntriesGeneratorImpl::BaseEntriesGeneratorImpl;

    void GenerateName(const boost::shared_ptr<vlt::dao::IBankCard>& card,
                      IFieldChangeListener<vlt::dao::IBankCard>* listener) override;
    void SetDefaultNameProvider(const boost::shared_ptr<IDefaultNameProvider>& provider) override;

    std::string GenerateUniqueName(const boost::shared_ptr<vlt::dao::IBankCard>& card) const;
    std::string GetBaseName(const vlt::dao::IBankCard& card) const;

private:
    boost::shared_ptr<IDefaultNameProvider> m_provider;
};

// Base name: first and last name joined by a blank, else the provider's text, else
// "New address".
class AddressesGeneratorImpl : public BaseEntriesGeneratorImpl<IAddressesGenerator> {
public:
    using BaseEntriesGeneratorImpl::BaseEntriesGeneratorImpl;

    void GenerateName(const boost::shared_ptr<vlt::dao::IAddress>& address,
                      IFieldChangeListener<vlt::dao::IAddress>* listener) override;
    void SetDefaultNameProvider(const boost::shared_ptr<IDefaultNameProvider>& provider) override;

    std::string GenerateUniqueName(const boost::shared_ptr<vlt::dao::IAddress>& address) const;
    std::string GetBaseName(const vlt::dao::IAddress& address) const;

private:
    boost::shared_ptr<IDefaultNameProvider> m_provider;
};

}  // namespace vlt::validator
