#pragma once

#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/uuid/uuid.hpp>

namespace vlt::dao {

// The stored text forms of the vault's column values. They are the on-disk format of the
// GUID, date-time and flag columns and of identity record values.
//
// GUID: 36 characters, the 16 bytes in storage order as lower-case hex pairs, "-" after
//       the 4th, 6th, 8th and 10th byte (either case is read back).
// Date-time: the FILETIME count (100-ns intervals since 1601-01-01 UTC) as
//       "<low 32 bits>|<high 32 bits>", unsigned decimals; whole seconds only. Fixed pairs:
//       the minimum 1400-01-01 00:00:00 is 2147483648|4294967295, the maximum
//       9999-12-31 23:59:59.999999 is 2147483647|0, no valid time is 4294967294|4294967295.
// Flag: "1" or "0"; only "1" reads as true.

std::string GuidToString(const boost::uuids::uuid& guid);
// Empty text: the nil GUID. Anything but the exact 36-character form (no surrounding
// blanks): boost::bad_lexical_cast.
void StringToGuid(const std::string& text, boost::uuids::uuid& guid);
boost::uuids::uuid StringToGuid(const std::string& text);

std::string DateTimeToString(const boost::posix_time::ptime& time);
// Empty text: the minimum date-time. Not exactly two "|"-separated parts: std::bad_cast;
// a part that is not an unsigned 32-bit decimal: boost::bad_lexical_cast. The no-valid-time
// pair (and any pair past the maximum) reads as not-a-date-time.
void StringToDateTime(const std::string& text, boost::posix_time::ptime& time);
boost::posix_time::ptime StringToDateTime(const std::string& text);

std::string BoolToString(bool value);
void StringToBool(const std::string& text, bool& value);

void StringToString(const std::string& text, std::string& value);
std::string CopyToString(const std::string& text);

// UTF-8 to a string of 32-bit characters and back; std::bad_cast on a cut or invalid
// sequence (UTF-8 side) or a character that has no UTF-8 form (above 0x10FFFF or a
// surrogate).
void Utf8ToWString(const std::string& text, std::wstring& out);
std::wstring Utf8ToWString(const std::string& text);
std::string WStringToUtf8(const std::wstring& text);

}  // namespace vlt::dao
