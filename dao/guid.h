#pragma once

#include <boost/uuid/uuid.hpp>

namespace vlt::dao {

// The 16-byte identifier of every vault record. Its stored form is the 36-character text of
// dao/column_text.h; ordered sets of GUIDs compare the 16 bytes as unsigned values, first
// byte most significant.
using Guid = boost::uuids::uuid;

}  // namespace vlt::dao
