// The vault's crypto side file as it is read from disk: the input is written as the side
// file, then read, then checked with a fixed password and with the input's bytes past the
// 56th taken as an access token. Any content must end in a result or in the layer's own
// exceptions; a side file that takes the password must open again with the same key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

#include "crypto/impl/buffer.h"
#include "crypto/impl/crypto_providers.h"
#include "crypto/impl/password_check.h"
#include "crypto/impl/sqlite3_exception.h"
#include "crypto/impl/sqlite_crypto_file.h"
#include "crypto/impl/vlt_crypto_exception.h"

namespace {

using vlt::crypto::Buffer;
using vlt::crypto::SafeString8_t;
using vlt::crypto::sqlite::SQLiteCryptoFile;

// Key derivation costs one HMAC pair per round; a side file may name up to 2^32 - 1 rounds,
// which is slow by design and tells the fuzzer nothing, so larger counts skip derivation.
constexpr std::uint32_t kMaxRounds = 10000;

// One private folder per process, removed at exit.
const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/vault_side_file_fuzz.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    std::string made(pattern);
    static std::string atExit;
    atExit = made;
    std::atexit([] { ::rmdir(atExit.c_str()); });
    return made;
  }();
  return folder;
}

bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, out) == size;
  return std::fclose(out) == 0 && ok;
}

void RemoveAll(const std::string& sideFile) {
  ::unlink(sideFile.c_str());
  ::unlink(SQLiteCryptoFile::PendingFileName(sideFile).c_str());
}

std::unique_ptr<SQLiteCryptoFile> Open(const std::string& path) {
  return std::make_unique<SQLiteCryptoFile>(path, vlt::crypto::GetCryptoProvider(),
                                            vlt::crypto::GetPasswordBasedCryptoProvider(),
                                            vlt::crypto::GetHMACProvider());
}

void CheckToken(const SQLiteCryptoFile& file, const std::uint8_t* data, std::size_t size) {
  const Buffer token(data + (size > SQLiteCryptoFile::kFileSize ? SQLiteCryptoFile::kFileSize : size), data + size);
  try {
    const auto key = vlt::crypto::sqlite::CheckAccessTokenAndTakeKey(file, token);
    if (!key || key->GetData().size() != 32) __builtin_trap();
  } catch (const vlt::crypto::sqlite::SQLite3Exception&) {
  }
}

void CheckPassword(const std::string& path, SQLiteCryptoFile& file) {
  if (file.GetRounds() > kMaxRounds) return;
  static const char kText[] = "correct horse";
  const SafeString8_t password(kText, kText + sizeof(kText) - 1);
  boost::shared_ptr<vlt::crypto::IKey> key;
  try {
    key = vlt::crypto::sqlite::CheckPasswordAndDeriveKey(file, password);
  } catch (const vlt::crypto::sqlite::SQLite3Exception&) {
    return;
  } catch (const vlt::crypto::VltCryptoException&) {
    return;
  }
  if (!key || !file.HasVerifier()) __builtin_trap();
  // The password now opens the side file as stored, to the same key.
  auto again = Open(path);
  if (!again->HasVerifier()) __builtin_trap();
  const auto keyAgain = vlt::crypto::sqlite::CheckPasswordAndDeriveKey(*again, password);
  if (keyAgain->GetData() != key->GetData()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "/vault-crypto";
  RemoveAll(path);
  if (!WriteFile(path, data, size)) std::abort();
  try {
    auto file = Open(path);
    CheckToken(*file, data, size);
    CheckPassword(path, *file);
  } catch (const vlt::crypto::sqlite::SQLite3Exception&) {
    // Short, foreign or unreadable side file: refused, as it must be.
  }
  RemoveAll(path);
  return 0;
}
