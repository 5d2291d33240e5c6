#pragma once

#include <string>

#include "dao/idatabase_entry.h"
#include "dao/igroupable_entry.h"

namespace vlt::dao {

// A bookmark: a name and a URL in a bookmark group, both stored as given (no parsing, no
// normalisation, no encryption of their own).
class IBookmark : public IDatabaseEntry, public IGroupableEntry {
public:
    virtual std::string GetName() const = 0;
    // Sets the name, then stamps; written by Flush.
    virtual void SetName(const std::string& name) = 0;
    virtual std::string GetUrl() const = 0;
    // Sets the URL, then stamps; written by Flush.
    virtual void SetUrl(const std::string& url) = 0;
};

}  // namespace vlt::dao
