// The default names of identities and their card and bank-account sections, secure memos,
// bookmarks (the URL's host), web accounts (the site, and the host as comment) and
// application accounts (the application's file name).
#pragma once

#include <string>

#include "dao/entity_interfaces_fwd.h"
#include "validator/base_entries_generator_impl.h"

namespace vlt::validator {

class IIdentitiesDefaultNameProvider {
public:
    virtual std::string GetIdentityDefaultName() = 0;
    virtual std::string GetBankAccountDefaultName() = 0;
    virtual std::string GetCreditCardDefaultName() = 0;

protected:
    ~IIdentitiesDefaultNameProvider() = default;
};

class IAccountsDefaultNameProvider {
public:
    virtual std::string GetWebAccountDefaultName() = 0;
    virtual std::string GetAppAccountDefaultName() = 0;

protected:
    ~IAccountsDefaultNameProvider() = default;
};

class IIdentitiesGenerator {
public:
    virtual void GenerateName(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                              IFieldChangeListener<vlt::dao::IIdentity>* listener) = 0;
    virtual void GenerateName(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                              IFieldChangeListener<vlt::dao::IIdentitySection>* listener) = 0;
    virtual void SetDefaultNameProvider(const boost::shared_ptr<IIdentitiesDefaultNameProvider>& provider) = 0;

protected:
    ~IIdentitiesGenerator() = default;
};

class ISecureMemosGenerator {
public:
    virtual void GenerateName(const boost::shared_ptr<vlt::dao::ISecureMemo>& memo,
                              IFieldChangeListener<vlt::dao::ISecureMemo>* listener) = 0;
    // Does nothing.
    virtual void Reserved() = 0;
    virtual void SetDefaultNameProvider(const boost::shared_ptr<IDefaultNameProvider>& provider) = 0;

protected:
    ~ISecureMemosGenerator() = default;
};

class IBookmarksGenerator {
public:
    virtual void GenerateName(const boost::shared_ptr<vlt::dao::IBookmark>& bookmark,
                              IFieldChangeListener<vlt::dao::IBookmark>* listener) = 0;
    // Does nothing.
    virtual void Reserved() = 0;
    // Kept, never consulted.
    virtual void SetDefaultNameProvider(const boost::shared_ptr<IDefaultNameProvider>& provider) = 0;

protected:
    ~IBookmarksGenerator() = default;
};

class IAccountsGenerator {
public:
    // The name, then the comment (the URL's host).
    virtual void GenerateName(const boost::shared_ptr<vlt::dao::IWebAccount>& account,
                              IFieldChangeListener<vlt::dao::IWebAccount>* listener) = 0;
    virtual void GenerateName(const boost::shared_ptr<vlt::dao::IAppAccount>& account,
                              IFieldChangeListener<vlt::dao::IAppAccount>* listener) = 0;
    // Do nothing.
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual void SetDefaultNameProvider(const boost::shared_ptr<IAccountsDefaultNameProvider>& provider) = 0;

protected:
    ~IAccountsGenerator() = default;
};

// The host of a URL: a leading "url:" (any case) dropped, the rest parsed;
// oxa::network::UrlSyntaxError for a URL the parser rejects. Empty for an empty URL.
std::string UrlHost(const std::string& url);

class IdentitiesGeneratorImpl : public BaseEntriesGeneratorImpl<IIdentitiesGenerator> {
public:
    using BaseEntriesGeneratorImpl::BaseEntriesGeneratorImpl;

    void GenerateName(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                      IFieldChangeListener<vlt::dao::IIdentity>* listener) override;
    void GenerateName(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                      IFieldChangeListener<vlt::dao::IIdentitySection>* listener) override;
    void SetDefaultNameProvider(const boost::shared_ptr<IIdentitiesDefaultNameProvider>& provider) override;

    // First and last name of the data section, else the provider's text, else
    // "New identity"; numbered among the identities.
    std::string GenerateUniqueIdentityName(const boost::shared_ptr<vlt::dao::IIdentity>& identity) const;
    // Card: issuing bank, bank account: bank name, with their fallbacks; numbered among the
    // identity's sections of the same type. Empty for any other section type or a section
    // whose identity is not stored.
    std::string GenerateUniqueSectionName(const boost::shared_ptr<vlt::dao::IIdentitySection>& section) const;

private:
    boost::shared_ptr<IIdentitiesDefaultNameProvider> m_provider;
};

class SecureMemosGeneratorImpl : public BaseEntriesGeneratorImpl<ISecureMemosGenerator> {
public:
    using BaseEntriesGeneratorImpl::BaseEntriesGeneratorImpl;

    void GenerateName(const boost::shared_ptr<vlt::dao::ISecureMemo>& memo,
                      IFieldChangeListener<vlt::dao::ISecureMemo>* listener) override;
    void Reserved() override {}
    void SetDefaultNameProvider(const boost::shared_ptr<IDefaultNameProvider>& provider) override;

    // The provider's text (also an empty one), else "New note"; numbered among the memos.
    std::string GenerateUniqueName(const boost::shared_ptr<vlt::dao::ISecureMemo>& memo) const;

private:
    boost::shared_ptr<IDefaultNameProvider> m_provider;
};

class BookmarksGeneratorImpl : public BaseEntriesGeneratorImpl<IBookmarksGenerator> {
public:
    using BaseEntriesGeneratorImpl::BaseEntriesGeneratorImpl;

    void GenerateName(const boost::shared_ptr<vlt::dao::IBookmark>& bookmark,
                      IFieldChangeListener<vlt::dao::IBookmark>* listener) override;
    void Reserved() override {}
    void SetDefaultNameProvider(const boost::shared_ptr<IDefaultNameProvider>& provider) override;

private:
    boost::shared_ptr<IDefaultNameProvider> m_provider;
};

class AccountsGeneratorImpl : public BaseEntriesGeneratorImpl<IAccountsGenerator> {
public:
    using BaseEntriesGeneratorImpl::BaseEntriesGeneratorImpl;

    void GenerateName(const boost::shared_ptr<vlt::dao::IWebAccount>& account,
                      IFieldChangeListener<vlt::dao::IWebAccount>* listener) override;
    void GenerateName(const boost::shared_ptr<vlt::dao::IAppAccount>& account,
                      IFieldChangeListener<vlt::dao::IAppAccount>* listener) override;
    void Reserved1() override {}
    void Reserved2() override {}
    void SetDefaultNameProvider(const boost::shared_ptr<IAccountsDefaultNameProvider>& provider) override;

    // The host's first label after "www.", "-" and "_" as blanks, words capitalised.
    std::string GetWebAccountBaseName(const vlt::dao::IWebAccount& account) const;
    // The path's file name without its last extension, "-" and "_" as blanks, words
    // capitalised.
    std::string GetAppAccountBaseName(const vlt::dao::IAppAccount& account) const;

private:
    boost::shared_ptr<IAccountsDefaultNameProvider> m_provider;
};

}  // namespace vlt::validator
