// Vault pages and journal records as they are read from disk, through the page codec with a
// fixed key and salt.
//
// Input: the bytes of one stored page (cut or padded with zeros to the page size) run
// through the 1024-byte codec at offset 0; then, when the input holds at least 7 bytes, a
// second run whose page size (2 bytes), offset word (4 bytes) and flags (1 byte) come from
// the input's head and whose page is the rest.
//
// Checked: a page either decrypts to page-size bytes with zero reserved bytes, which encrypt
// back to the very same ciphertext, or is refused with the layer's exception; the
// decryptability probe agrees with the decrypt; a plaintext page encrypts and decrypts back;
// the journal checksum mask of a record is a function of its last ciphertext block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/crypto_key.h"
#include "crypto/impl/crypto_providers.h"
#include "crypto/impl/sqlite3_exception.h"
#include "dao/vault_page_codec.h"

namespace {

using vlt::crypto::Buffer;
using vlt::crypto::IKey;
using vlt::crypto::sqlite::SQLite3Exception;
using vlt::crypto::sqlite::VaultPageCodec;

constexpr int kMaxPageSize = 4096;

boost::shared_ptr<IKey> FixedKey(unsigned char seed) {
  Buffer bytes(32);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(seed + 7 * i);
  return vlt::crypto::CreateKeyFromData(bytes);
}

const Buffer& FixedSalt() {
  static const Buffer salt = [] {
    Buffer s(16);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(0xA0 + i);
    return s;
  }();
  return salt;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Runs one stored page (exactly pageSize bytes) through a fresh codec.
void RunPage(int pageSize, const std::vector<unsigned char>& page, std::uint32_t offsetWord, unsigned flags) {
  const boost::shared_ptr<IKey> key = FixedKey(1);
  const boost::shared_ptr<IKey> coming = FixedKey(2);
  std::unique_ptr<VaultPageCodec> codec;
  try {
    codec = std::make_unique<VaultPageCodec>(FixedSalt(), vlt::crypto::GetCryptoProvider(),
                                             vlt::crypto::GetPasswordBasedCryptoProvider(),
                                             vlt::crypto::GetHMACProvider(), pageSize);
  } catch (const SQLite3Exception&) {
    return;  // a page size the codec does not take
  }
  const std::size_t size = static_cast<std::size_t>(pageSize);
  const std::size_t content = size - static_cast<std::size_t>(codec->GetReservedBytes());

  // Without a key nothing is read.
  try {
    codec->DecryptAt(VaultPageCodec::kReadKey, page.data(), offsetWord);
    Check(false);
  } catch (const SQLite3Exception&) {
  }

  codec->SetKey(VaultPageCodec::kBothKeys, key);
  if (flags & 1) codec->SetComingKey(coming);

  // The stored page as read from the file or the journal.
  const bool underKey = codec->Decrypts(key, page.data(), offsetWord);
  const bool underComing = (flags & 1) && codec->Decrypts(coming, page.data(), offsetWord);
  bool decrypted = false;
  std::vector<unsigned char> plain;
  try {
    const Buffer& out = codec->DecryptAt(VaultPageCodec::kReadKey, page.data(), offsetWord);
    decrypted = true;
    plain.assign(out.begin(), out.end());
  } catch (const SQLite3Exception&) {
  }
  Check(decrypted == (underKey || underComing));
  if (decrypted) {
    Check(plain.size() == size);
    Check(std::all_of(plain.begin() + static_cast<std::ptrdiff_t>(content), plain.end(),
                      [](unsigned char b) { return b == 0; }));
    // The key that opened the page is now the read key; the plaintext encrypts back to the
    // stored bytes, since a page decrypts only when its padding fills the whole last block.
    const Buffer& again = codec->EncryptAt(VaultPageCodec::kReadKey, plain.data(), offsetWord);
    Check(again.size() == size && std::equal(again.begin(), again.end(), page.begin()));
    if (!underKey) Check(codec->GetKey(VaultPageCodec::kWriteKey) == coming);
  }

  // The input as a plaintext page: encrypts under the write key and decrypts back.
  try {
    const Buffer& cipher = codec->EncryptAt(VaultPageCodec::kWriteKey, page.data(), offsetWord);
    const std::vector<unsigned char> stored(cipher.begin(), cipher.end());
    Check(stored.size() == size);
    codec->SetKey(VaultPageCodec::kReadKey, codec->GetKey(VaultPageCodec::kWriteKey));
    const Buffer& back = codec->DecryptAt(VaultPageCodec::kReadKey, stored.data(), offsetWord);
    Check(std::equal(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(content), back.begin()));

    // The journal checksum mask: the same last block gives the same mask.
    unsigned char mask1[4];
    unsigned char mask2[4];
    codec->JournalMask(stored.data() + size - 16, mask1);
    codec->JournalMask(stored.data() + size - 16, mask2);
    Check(std::memcmp(mask1, mask2, 4) == 0);
  } catch (const SQLite3Exception&) {
    // Page sizes that are not a multiple of the cipher block give no stored page.
    Check(size % 16 != 0);
  }

  // The mask of an arbitrary record's last block (only needs 16 bytes).
  if (page.size() >= 16) {
    unsigned char mask[4];
    codec->JournalMask(page.data() + page.size() - 16, mask);
  }
}

std::vector<unsigned char> Fit(const std::uint8_t* data, std::size_t size, std::size_t pageSize) {
  std::vector<unsigned char> page(pageSize, 0);
  if (size > 0) std::memcpy(page.data(), data, std::min(size, pageSize));
  return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunPage(VaultPageCodec::kDefaultPageSize, Fit(data, size, VaultPageCodec::kDefaultPageSize), 0, 0);
  if (size < 7) return 0;
  const int pageSize = 1 + (data[0] | (data[1] << 8)) % kMaxPageSize;
  const std::uint32_t offsetWord = static_cast<std::uint32_t>(data[2]) | (static_cast<std::uint32_t>(data[3]) << 8) |
                                   (static_cast<std::uint32_t>(data[4]) << 16) |
                                   (static_cast<std::uint32_t>(data[5]) << 24);
  const unsigned flags = data[6];
  RunPage(pageSize, Fit(data + 7, size - 7, static_cast<std::size_t>(pageSize)), offsetWord, flags);
  return 0;
}
