#pragma once

#include "dao/guid.h"

namespace vlt::dao {

// A random version-4 GUID (RFC 4122, variant 1): 16 bytes from the system's
// cryptographically secure random source (the process's crypto provider, made on first
// use), then byte 6 := (byte 6 AND 0x0F) OR 0x40 and byte 8 := (byte 8 AND 0x3F) OR 0x80.
// Safe to call from several threads at once. Every create operation of every record
// database draws its new GUIDs here.
Guid NewGuid();

// guid itself when it is not the nil GUID, else NewGuid(): the GUID a create operation
// stores.
Guid NewGuidIfNil(const Guid& guid);

}  // namespace vlt::dao
