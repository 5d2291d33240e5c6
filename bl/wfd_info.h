// vlt::bl::IWfdInfo: which edition of the form-detection rule archive is installed. Not
// remoted: each process asks its own local service.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace vlt::bl {

class IWfdInfo : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xb8b9010fu);

    // The stamp text of the archive at path (the expansion of "%WFDDBPath%") into version;
    // 0, or 0x8000004b with version unchanged.
    virtual oxa::result_t GetWfdDatabaseVersion(const oxa::string16_t& path, oxa::string16_t& version) = 0;

protected:
    ~IWfdInfo() = default;
};

}  // namespace vlt::bl
