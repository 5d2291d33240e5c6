#include "vlt_bl_meta_info_descriptors.h"

#include <iterator>

#include "bl/entity/entity_descriptors.h"
#include "bl/idatabase.h"
#include "bl/idatabase_context.h"
#include "bl/inimb_registration.h"

namespace vlt::meta {

namespace {

namespace entity = vlt::bl::entity;
namespace validation = vlt::bl::entity::validation;

template <class T>
constexpr oxa::SerObjDescriptorCell* CellOf() noexcept {
    return &oxa::ser_descriptor_traits<T>::cell;
}

// Registration order is fixed: the call results first, then the validation results, the
// memo, account and identity values, the selection, the unregistration options and the
// field policy.
constexpr oxa::SerObjDescriptorCell* kRegistered[] = {
    CellOf<vlt::bl::ActiveEntitiesNumber>(),
    CellOf<vlt::bl::UnlockingResult>(),
    CellOf<validation::FieldValidationResult>(),
    CellOf<validation::GroupValidationResult>(),
    CellOf<validation::SecureMemoValidationResult>(),
    CellOf<validation::AccountValidationResult>(),
    CellOf<validation::WebAccountValidationResult>(),
    CellOf<validation::AppAccountValidationResult>(),
    CellOf<validation::LoginValidationResult>(),
    CellOf<validation::IdentityValidationResult>(),
    CellOf<validation::PersonValidationResult>(),
    CellOf<validation::ContactValidationResult>(),
    CellOf<validation::InternetValidationResult>(),
    CellOf<validation::BusinessValidationResult>(),
    CellOf<validation::FinanceValidationResult>(),
    CellOf<validation::DataSectionValidationResult>(),
    CellOf<validation::BankAccountSectionValidationResult>(),
    CellOf<validation::CreditCardSectionValidationResult>(),
    CellOf<entity::SecureMemoEntity>(),
    CellOf<entity::SecureMemoGroupEntity>(),
    CellOf<entity::AccountEntity>(),
    CellOf<entity::WebAccountEntity>(),
    CellOf<entity::AppAccountEntity>(),
    CellOf<entity::WebAccountGroupEntity>(),
    CellOf<entity::AppAccountGroupEntity>(),
    CellOf<entity::LoginEntity>(),
    CellOf<entity::Person>(),
    CellOf<entity::Contact>(),
    CellOf<entity::Internet>(),
    CellOf<entity::Business>(),
    CellOf<entity::Finance>(),
    CellOf<entity::IdentityEntity>(),
    CellOf<entity::Identity>(),
    CellOf<entity::DataSectionEntity>(),
    CellOf<entity::BankAccountSectionEntity>(),
    CellOf<entity::CreditCardSectionEntity>(),
    CellOf<entity::Selection>(),
    CellOf<vlt::bl::UnregisterOptions>(),
    CellOf<validation::FieldPolicy>(),
};

}  // namespace

oxa::types::range_t<oxa::SerObjDescriptorCell* const*> VltBlMetaInfoDescriptors::Descriptors() noexcept {
    return {kRegistered, kRegistered + std::size(kRegistered)};
}

}  // namespace vlt::meta
