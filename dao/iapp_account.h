#pragma once

#include <string>

#include "dao/apply_type.h"
#include "dao/iaccount.h"

namespace vlt::dao {

// An application account: an account for an application rather than a web site. Beside the
// account's rows it keeps an applications row. Its texts are stored as given and its numbers
// are not range-checked; the business layer gives them their meaning.
class IAppAccount : public IAccount {
public:
    virtual PathApplyType::Type GetApplyType() const = 0;
    virtual void SetApplyType(PathApplyType::Type type) = 0;
    virtual std::string GetPath() const = 0;
    virtual void SetPath(const std::string& path) = 0;
    virtual std::string GetWindowId() const = 0;
    virtual void SetWindowId(const std::string& windowId) = 0;
    virtual std::string GetHardwareId() const = 0;
    virtual void SetHardwareId(const std::string& hardwareId) = 0;
    virtual std::string GetDeviceName() const = 0;
    virtual void SetDeviceName(const std::string& deviceName) = 0;
    virtual int GetOsType() const = 0;
    virtual void SetOsType(int osType) = 0;
};

}  // namespace vlt::dao
