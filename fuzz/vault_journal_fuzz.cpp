// The check that an open makes on a vault file and its rollback journal before it settles an
// interrupted change of password: it reads the journal's header (record count, sector size,
// page size), the first record's page image, or page 1 of the vault file, all from disk.
//
// Input: 2 bytes (little-endian) give the journal's length, cut to what follows; the journal
// bytes come next and the vault file's bytes after them. Both files are written into a
// private temporary folder and checked under a fixed key and salt. Any content must end in
// a yes or no, the same one each time; nothing in the folder changes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/crypto_key.h"
#include "crypto/impl/crypto_providers.h"
#include "dao/sqlcrypto_api.h"

namespace {

using vlt::crypto::Buffer;

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/vault_journal_fuzz.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    static std::string atExit;
    atExit = pattern;
    std::atexit([] {
      ::unlink((atExit + "/vault.db").c_str());
      ::unlink((atExit + "/vault.db-journal").c_str());
      ::rmdir(atExit.c_str());
    });
    return std::string(pattern);
  }();
  return folder;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) std::abort();
  const bool ok = size == 0 || std::fwrite(data, 1, size, out) == size;
  if (std::fclose(out) != 0 || !ok) std::abort();
}

off_t SizeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const boost::shared_ptr<vlt::crypto::IKey> key = [] {
    Buffer bytes(32);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(1 + 7 * i);
    return vlt::crypto::CreateKeyFromData(bytes);
  }();
  static const Buffer salt = [] {
    Buffer s(16);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(0xA0 + i);
    return s;
  }();

  if (size < 2) return 0;
  std::size_t journalSize = static_cast<std::size_t>(data[0] | (data[1] << 8));
  data += 2;
  size -= 2;
  if (journalSize > size) journalSize = size;

  const std::string vault = Folder() + "/vault.db";
  const std::string journal = vault + "-journal";
  ::unlink(journal.c_str());
  if (journalSize > 0) WriteFile(journal, data, journalSize);
  WriteFile(vault, data + journalSize, size - journalSize);

  const auto crypto = vlt::crypto::GetCryptoProvider();
  const bool first = vlt::crypto::sqlite::VaultReadableWithKey(vault, key, salt, crypto);
  const bool second = vlt::crypto::sqlite::VaultReadableWithKey(vault, key, salt, crypto);
  if (first != second) __builtin_trap();
  // Reads only.
  if (SizeOf(vault) != static_cast<off_t>(size - journalSize)) __builtin_trap();
  if (SizeOf(journal) != (journalSize > 0 ? static_cast<off_t>(journalSize) : -1)) __builtin_trap();
  return 0;
}
