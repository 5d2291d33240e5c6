// The entity values of the accounts family: web and application accounts, their logins and
// the account groups of both families. Plain values that cross processes through their
// descriptors (bl/entity/entity_descriptors.cpp). A null parentGroupGuid stands for the root
// group of the family; no value names a root group itself.
#pragma once

#include <cstdint>

#include "bl/entity/entity_enums.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/variant.h"

namespace vlt::bl::entity {

// What web and application accounts share.
struct AccountEntity {
    oxa::guid_t guid;
    oxa::string16_t name;
    oxa::string16_t comment;
    // The GUID of the login used by default (not of its link); null when there is none.
    oxa::guid_t defaultLogin;
    // The icon image, as the client has it.
    oxa::types::byte_vector_t icon;
    bool isAutoactivation = false;
    bool isFavorite = false;
    bool isActive = false;
    oxa::guid_t parentGroupGuid;
};

struct WebAccountEntity : AccountEntity {
    oxa::string16_t url;
    UrlApplyType::Type urlApplyType;
};

struct AppAccountEntity : AccountEntity {
    oxa::string16_t path;
    PathApplyType::Type pathApplyType;
    oxa::string16_t windowId;
    oxa::string16_t hardwareId;
    oxa::string16_t deviceName;
    OSType::Type osType;
};

struct LoginEntity {
    oxa::guid_t guid;
    // The user name.
    oxa::string16_t login;
    oxa::string16_t password;
    oxa::string16_t comment;
    // 0: the login does not expire.
    oxa::datetime_t exprationDate = 0;
};

// Groups are flat: a group value names no parent.
struct WebAccountGroupEntity {
    oxa::guid_t guid;
    oxa::string16_t name;
};

struct AppAccountGroupEntity {
    oxa::guid_t guid;
    oxa::string16_t name;
};

}  // namespace vlt::bl::entity

OXA_SER_DECLARE(vlt::bl::entity::AccountEntity, 0x277d6585u);
OXA_SER_DECLARE(vlt::bl::entity::WebAccountEntity, 0x394c1f26u);
OXA_SER_DECLARE(vlt::bl::entity::AppAccountEntity, 0x7cc39159u);
OXA_SER_DECLARE(vlt::bl::entity::LoginEntity, 0x13670f92u);
OXA_SER_DECLARE(vlt::bl::entity::WebAccountGroupEntity, 0xf7862be6u);
OXA_SER_DECLARE(vlt::bl::entity::AppAccountGroupEntity, 0xe6e57a0du);
