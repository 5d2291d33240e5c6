// Exceptions of the ISO 9660 image code. The ISO image storage turns each into a result code.
#pragma once

#include <stdexcept>

namespace iso9660 {

// Load called without an image object.
class BadArgumentException : public std::runtime_error {
 public:
  BadArgumentException() : std::runtime_error("iso9660::BadArgumentException") {}
};

// The image breaks a structural rule of ISO 9660 or lies about its own extents.
class InvalidFileFormatException : public std::runtime_error {
 public:
  InvalidFileFormatException() : std::runtime_error("iso9660::InvalidFileFormat") {}
};

// A path that names no entry, or no directory where one is required.
class NotFoundException : public std::runtime_error {
 public:
  NotFoundException() : std::runtime_error("iso9660::NotFoundException") {}
};

// An image or disk input/output failure; code is 5 unless a system error number is known.
class IOException : public std::runtime_error {
 public:
  explicit IOException(int code = 5) : std::runtime_error("iso9660::IOException"), code_(code) {}
  int code() const noexcept { return code_; }

 private:
  int code_;
};

// Never raised by the image code; the ISO image storage still maps it.
class AlreadyExistException : public std::runtime_error {
 public:
  AlreadyExistException() : std::runtime_error("") {}
};

}  // namespace iso9660
