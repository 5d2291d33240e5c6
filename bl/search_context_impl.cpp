#include "bl/search_context_impl.h"

#include <string>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "bl/account_base_operations_impl.h"
#include "bl/bl_trace.h"
#include "bl/entity/field_type_keys.h"
#include "bl/guid_conversion.h"
#include "bl/identity_section_fields.h"
#include "bl/search_result_conversion.h"
#include "bl/secure_memo_base_operations_impl.h"
#include "code_contracts/pointer_contracts.h"
#include "dao/dao_search_impl.h"
#include "dao/iaccount_group.h"
#include "dao/iapp_account.h"
#include "dao/idao.h"
#include "dao/idao_search.h"
#include "dao/igroup.h"
#include "dao/iidentities_database.h"
#include "dao/iidentity_record.h"
#include "dao/ilogin.h"
#include "dao/isecure_memo.h"
#include "dao/iweb_account.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/text_conversion.h"

namespace vlt::bl {

namespace {

// Case-insensitive substring matching; entries marked deleted are left out, as every
// listing of the entity contexts leaves them out.
constexpr std::uint32_t kSearchOptions = vlt::dao::SearchOptions::CaseInsensitive | vlt::dao::SearchOptions::SkipDeleted;
constexpr std::uint32_t kAllCategories = vlt::dao::SearchCategories::Accounts | vlt::dao::SearchCategories::Bookmarks |
                                         vlt::dao::SearchCategories::SecureMemos |
                                         vlt::dao::SearchCategories::Identities |
                                         vlt::dao::SearchCategories::Addresses | vlt::dao::SearchCategories::BankCards;

// A search over dao. The vault's own data-access object is searched through a connection of
// the search's own; a transaction's working copy has no second connection (and the vault
// file is locked by the transaction), so it is searched directly.
boost::shared_ptr<vlt::dao::IDaoSearch> CreateSearch(const boost::shared_ptr<vlt::dao::IDao>& dao) {
    if (boost::dynamic_pointer_cast<vlt::dao::IInMemoryDao>(dao)) return boost::make_shared<vlt::dao::DaoSearchImpl>(dao);
    return vlt::dao::CreateDaoSearch(dao);
}

// The UTF-8 form of text, by way of its code points.
std::string ToUtf8(const oxa::string16_t& text) {
    return oxa::text::Cast<std::string>(oxa::text::Cast<std::wstring>(text));
}

// The element of guid in list, appended (holding only guid) when there is none.
template <class Entity>
Entity& FindOrAppend(oxa::types::vector_t<Entity>& list, const oxa::guid_t& guid) {
    for (Entity& element : list) {
        if (element.guid == guid) return element;
    }
    Entity& added = list.emplace_back();
    added.guid = guid;
    return added;
}

// The index of guid's element in identities, appended when there is none.
std::ptrdiff_t FindOrAppendIdentity(oxa::types::vector_t<entity::Identity>& identities, const oxa::guid_t& guid) {
    return &FindOrAppend(identities, guid) - identities.begin();
}

// The group value of a found group: its GUID and name, from the row alone.
template <class GroupEntity, class Row>
void AppendGroup(const vlt::dao::SearchResult& item, oxa::types::vector_t<GroupEntity>& groups) {
    const boost::shared_ptr<Row> group = boost::dynamic_pointer_cast<Row>(item.entry);
    if (!group) return;
    GroupEntity& added = groups.emplace_back();
    added.guid = helpers::ToEntityGuid(group->GetGuid());
    added.name = oxa::text::Cast<oxa::string16_t>(group->GetName());
}

// The entity that Operations fill from a found row of their kind, appended to list; the
// database is asked for only when the row has the kind's interface.
template <class Operations, class GetDatabase>
void AppendFilled(const vlt::dao::SearchResult& item, GetDatabase getDatabase,
                  oxa::types::vector_t<typename Operations::EntityType>& list) {
    const auto row = boost::dynamic_pointer_cast<typename Operations::EntityDaoRecordType>(item.entry);
    if (!row) return;
    list.push_back(Operations::FillEntity(getDatabase(), row));
}

// The identities database through which the engine's conversions read; a contract violation
// when the vault went away meanwhile.
boost::shared_ptr<vlt::dao::IIdentitiesDatabase> IdentitiesDatabase(const SearchEngine& engine) {
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database =
        engine.GetDatabaseDistributor()->GetCurrentIdentitiesDatabase();
    return CODE_CONTRACTS_NOT_NULL(database, code_contracts::InvariantViolationException);
}

bool IsSectionKind(const std::string& kind) {
    namespace keys = vlt::dao::IdentityTemplate;
    return kind == keys::CreditCard::Type || kind == keys::BankAccount::Type || kind == keys::Identity::Type;
}

}  // namespace

SearchEngine::SearchEngine(oxa::IServiceLocator* serviceLocator)
    : ContextBase<ISearchContext, SearchEngine>(serviceLocator) {}

void SearchEngine::SetDaoKeeper(const boost::shared_ptr<helpers::DaoKeeper>& keeper) { m_daoKeeper = keeper; }

oxa::result_t SearchEngine::Select(const oxa::string16_t& text, entity::Selection& selection) {
    // The text may be a piece of a secret (a memo's content is searched): only its length
    // is traced.
    Trace(GetTracer(), oxa::ITracer::kDebug, "Select", "(", text.size(), " characters)");
    if (text.empty()) return oxa::eNotFound;
    std::size_t found = 0;
    try {
        if (!m_daoKeeper) throw oxa::CheckFailedException(__FILE__, __LINE__, u"The search engine has no data-access keeper");
        const boost::shared_ptr<vlt::dao::IDao> dao = m_daoKeeper->GetDao();
        if (!dao) return oxa::eInvalidState;
        const boost::shared_ptr<vlt::dao::IDaoSearch> search = CreateSearch(dao);
        const std::vector<vlt::dao::SearchResult> items =
            search->Search(ToUtf8(text), kSearchOptions, kAllCategories, nullptr)->GetResults();
        found = items.size();
        entity::Selection result = items.empty() ? entity::Selection() : Convert(items);
        selection.memos.swap(result.memos);
        selection.memoGroups.swap(result.memoGroups);
        selection.webAccounts.swap(result.webAccounts);
        selection.appAccounts.swap(result.appAccounts);
        selection.webAccountGroups.swap(result.webAccountGroups);
        selection.appAccountGroups.swap(result.appAccountGroups);
        selection.logins.swap(result.logins);
        selection.identities.swap(result.identities);
    } catch (...) {
        return oxa::ManageException(GetTracer(), oxa::ITracer::kError, "Select");
    }
    Trace(GetTracer(), oxa::ITracer::kDebug, "Select", ": ", found, " items matched");
    return found == 0 ? oxa::eNotFound : oxa::sOk;
}

}  // namespace vlt::bl

namespace vlt::bl {

entity::Selection SearchEngine::Convert(const std::vector<vlt::dao::SearchResult>& items) {
    Conversion conversion(*this);
    return ConvertSearchResults<entity::Selection>(conversion, GetTracer(), items);
}

void SearchEngine::Conversion::ConvertWebAccount(Conversion& conversion, const vlt::dao::SearchResult& item,
                                                 entity::Selection& selection) {
    AppendFilled<helpers::WebAccountEntityOperations>(
        item, [&] { return conversion.m_engine.GetDatabaseDistributor()->GetCurrentAccountsDatabase(); }, selection.webAccounts);
}

void SearchEngine::Conversion::ConvertAppAccount(Conversion& conversion, const vlt::dao::SearchResult& item,
                                                 entity::Selection& selection) {
    AppendFilled<helpers::AppAccountEntityOperations>(
        item, [&] { return conversion.m_engine.GetDatabaseDistributor()->GetCurrentAccountsDatabase(); }, selection.appAccounts);
}

void SearchEngine::Conversion::ConvertLogin(Conversion& conversion, const vlt::dao::SearchResult& item,
                                            entity::Selection& selection) {
    AppendFilled<helpers::LoginEntityOperations>(
        item, [&] { return conversion.m_engine.GetDatabaseDistributor()->GetCurrentAccountsDatabase(); }, selection.logins);
}

void SearchEngine::Conversion::ConvertSecureMemo(Conversion& conversion, const vlt::dao::SearchResult& item,
                                                 entity::Selection& selection) {
    AppendFilled<helpers::SecureMemoEntityOperations>(
        item, [&] { return conversion.m_engine.GetDatabaseDistributor()->GetCurrentSecureMemosDatabase(); }, selection.memos);
}

void SearchEngine::Conversion::ConvertWebAccountGroup(Conversion&, const vlt::dao::SearchResult& item,
                                                      entity::Selection& selection) {
    AppendGroup<entity::WebAccountGroupEntity, vlt::dao::IWebAccountGroup>(item, selection.webAccountGroups);
}

void SearchEngine::Conversion::ConvertAppAccountGroup(Conversion&, const vlt::dao::SearchResult& item,
                                                      entity::Selection& selection) {
    AppendGroup<entity::AppAccountGroupEntity, vlt::dao::IAppAccountGroup>(item, selection.appAccountGroups);
}

void SearchEngine::Conversion::ConvertSecureMemoGroup(Conversion&, const vlt::dao::SearchResult& item,
                                                      entity::Selection& selection) {
    AppendGroup<entity::SecureMemoGroupEntity, vlt::dao::IGroup>(item, selection.memoGroups);
}

void SearchEngine::Conversion::ConvertIdentity(Conversion& conversion, const vlt::dao::SearchResult& item,
                                               entity::Selection& selection) {
    if (const auto identity = boost::dynamic_pointer_cast<vlt::dao::IIdentity>(item.entry)) {
        conversion.AddIdentity(identity, selection);
    }
}

void SearchEngine::Conversion::ConvertIdentitySection(Conversion& conversion, const vlt::dao::SearchResult& item,
                                                      entity::Selection& selection) {
    if (const auto section = boost::dynamic_pointer_cast<vlt::dao::IIdentitySection>(item.entry)) {
        conversion.AddSection(section, selection);
    }
}

void SearchEngine::Conversion::ConvertIdentityRecord(Conversion& conversion, const vlt::dao::SearchResult& item,
                                                     entity::Selection& selection) {
    namespace keys = vlt::dao::IdentityTemplate;
    const auto record = boost::dynamic_pointer_cast<vlt::dao::IIdentityRecord>(item.entry);
    if (!record) return;
    const boost::shared_ptr<vlt::dao::IIdentitySection> section =
        IdentitiesDatabase(conversion.m_engine)->GetIdentitySection(record->GetIdentitySection());
    if (!section) return;
    const std::ptrdiff_t index = conversion.AddSection(section, selection);
    if (index < 0) return;
    // Every record of the section hit so far sets its field; the others stay absent.
    helpers::RecordsByType& hits = conversion.m_hitRecords[section->GetGuid()];
    hits[record->GetType()] = record;
    entity::Identity& identity = selection.identities[index];
    const oxa::guid_t sectionGuid = helpers::ToEntityGuid(section->GetGuid());
    const std::string kind = section->GetType();
    if (kind == keys::CreditCard::Type) {
        helpers::ReadSectionFields(hits, FindOrAppend(identity.creditCards, sectionGuid));
    } else if (kind == keys::BankAccount::Type) {
        helpers::ReadSectionFields(hits, FindOrAppend(identity.bankAccounts, sectionGuid));
    } else {
        helpers::ReadSectionFields(hits, *identity.data);
    }
}

std::ptrdiff_t SearchEngine::Conversion::AddIdentity(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                                                     entity::Selection& selection) {
    if (identity->IsDeleted()) return -1;
    const std::ptrdiff_t index = FindOrAppendIdentity(selection.identities, helpers::ToEntityGuid(identity->GetGuid()));
    const entity::IdentityEntity filled =
        helpers::IdentityEntityOperations::FillEntity(IdentitiesDatabase(m_engine), identity);
    entity::Identity& element = selection.identities[index];
    if (!(filled.guid == element.guid)) {
        throw oxa::CheckFailedException(__FILE__, __LINE__, u"The filled identity is not the one that was found");
    }
    static_cast<entity::IdentityEntity&>(element) = filled;
    return index;
}

std::ptrdiff_t SearchEngine::Conversion::AddSection(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                                    entity::Selection& selection) {
    namespace keys = vlt::dao::IdentityTemplate;
    if (section->IsDeleted()) return -1;
    const vlt::dao::Guid identityGuid = section->GetIdentity();
    if (const auto identity = IdentitiesDatabase(m_engine)->GetIdentity(identityGuid)) {
        if (AddIdentity(identity, selection) < 0) return -1;
    }
    const std::ptrdiff_t index = FindOrAppendIdentity(selection.identities, helpers::ToEntityGuid(identityGuid));
    const std::string kind = section->GetType();
    if (!IsSectionKind(kind)) {
        throw oxa::CheckFailedException(
            __FILE__, __LINE__, oxa::text::Cast<oxa::string16_t>(kind + " is unexpected as type of IIdentitySection"));
    }
    entity::Identity& element = selection.identities[index];
    const oxa::guid_t sectionGuid = helpers::ToEntityGuid(section->GetGuid());
    if (kind == keys::CreditCard::Type) {
        entity::CreditCardSectionEntity& card = FindOrAppend(element.creditCards, sectionGuid);
        card.name = oxa::text::Cast<oxa::string16_t>(section->GetName());
        card.identityGuid = element.guid;
    } else if (kind == keys::BankAccount::Type) {
        entity::BankAccountSectionEntity& account = FindOrAppend(element.bankAccounts, sectionGuid);
        account.name = oxa::text::Cast<oxa::string16_t>(section->GetName());
        account.identityGuid = element.guid;
    } else {
        if (!element.data) element.data.emplace();
        element.data->guid = sectionGuid;
        element.data->identityGuid = element.guid;
    }
    return index;
}

}  // namespace vlt::bl
