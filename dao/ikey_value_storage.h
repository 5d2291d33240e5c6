#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vlt::dao {

// The free key/value pairs of one stored entry (table entry_keyvalues). Reads look at every
// connection of the entry's connection list, writes go to its working connection, and
// removals reach every connection (through a working copy: at its CopyTo, and the reads
// through it no longer see them at once); nothing waits for a Flush. This is the data
// access's own interface, not the business layer's vlt::IKeyValueStorage.
class IKeyValueStorage {
public:
    // Whether some connection holds a pair of this entry with key.
    virtual bool HasKeyValue(const std::string& key) const = 0;
    // The value of the first connection that holds key, else a copy of defaultValue.
    virtual std::string GetKeyValue(const std::string& key, const std::string& defaultValue) const = 0;
    // Every (key, value) pair of this entry, connection after connection, each connection's
    // pairs in the order the engine gives them; a key held by two connections comes twice.
    virtual std::vector<std::pair<std::string, std::string>> GetKeyValues() const = 0;
    // Writes (or replaces) the pair on the working connection, then stamps the entry.
    virtual void SetKeyValue(const std::string& key, const std::string& value) = 0;
    // Deletes the pair on every connection (see above), then stamps the entry.
    virtual void RemoveKeyValue(const std::string& key) = 0;

    virtual ~IKeyValueStorage() = default;
};

}  // namespace vlt::dao
