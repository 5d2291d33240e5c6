#pragma once

// The entity interfaces of the vault's records, declared for the code that only passes
// them around by shared pointer (the notification center's lists and their sinks). Each is
// defined with its record family.

namespace vlt::dao {

class IWebAccount;
class IAppAccount;
class IWebAccountGroup;
class IAppAccountGroup;
class ILogin;
class IAccountLogin;
class IAccountIcon;
class IBookmark;
class IGroup;
class ISecureMemo;
class IIdentity;
class IIdentitySection;
class IIdentityRecord;
class IAddress;
class IEntryRecord;
class IBankCard;

}  // namespace vlt::dao
