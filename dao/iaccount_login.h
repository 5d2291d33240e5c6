#pragma once

#include "dao/guid.h"
#include "dao/idatabase_entry.h"

namespace vlt::dao {

// The link between one account and one login (table accounts_logins), with a GUID of its
// own. The account and the login are set when the link is created and never change; nothing
// checks that they are stored, nor that a pair is linked only once.
class IAccountLogin : public IDatabaseEntry {
public:
    // boost::bad_lexical_cast when the stored text is no GUID.
    virtual Guid GetAccount() const = 0;
    virtual Guid GetLogin() const = 0;
};

}  // namespace vlt::dao
