#pragma once

#include <string>
#include <vector>

#include "dao/account_type.h"
#include "dao/guid.h"
#include "dao/idatabase_entry.h"
#include "dao/igroupable_entry.h"

namespace vlt::dao {

// A stored account, web (IWebAccount) or application (IAppAccount): its entries row, its
// accounts row (name, default login, parent group, comment, account type, flags, icon) and
// the rows of its kind, all under one GUID text. Setters change the object only and stamp
// it; Flush writes the rows.
class IAccount : public IDatabaseEntry, public IGroupableEntry {
public:
    virtual std::string GetName() const = 0;
    virtual void SetName(const std::string& name) = 0;
    // The account-login link chosen as the default login; the nil GUID when there is none.
    virtual Guid GetDefaultLogin() const = 0;
    virtual void SetDefaultLogin(const Guid& login) = 0;
    virtual bool IsActive() const = 0;
    virtual void SetActive(bool active) = 0;
    // Web or Application; fixed when the account is created.
    virtual AccountType::Type GetAccountType() const = 0;
    virtual std::string GetComment() const = 0;
    virtual void SetComment(const std::string& comment) = 0;
    virtual bool IsAutoActivation() const = 0;
    virtual void SetAutoActivation(bool autoActivation) = 0;
    virtual bool IsFavorite() const = 0;
    virtual void SetFavorite(bool favorite) = 0;
    // The account's own icon image, kept in the accounts row as Base64 text.
    virtual std::vector<unsigned char> GetIcon() const = 0;
    virtual void SetIcon(const std::vector<unsigned char>& image) = 0;
    // The GUIDs of the account icon entries (table account_icon) of this account, over every
    // connection, each once, ascending by their bytes; skipDeleted leaves out those marked
    // deleted.
    virtual std::vector<Guid> GetIconGuids(bool skipDeleted) const = 0;
    // The GUID of this account's icon entry of sizeType: the first connection that has one
    // (not marked deleted, with skipDeleted) answers; the nil GUID when none has.
    virtual Guid GetIconGuid(int sizeType, bool skipDeleted) const = 0;
    // The GUIDs of the account-login links (table accounts_logins) of this account, not those
    // of the logins; as GetIconGuids.
    virtual std::vector<Guid> GetAccountLoginGuids(bool skipDeleted) const = 0;
};

}  // namespace vlt::dao
