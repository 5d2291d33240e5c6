#pragma once

#include <cstdint>
#include <mutex>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/icrypto.h"
#include "crypto/impl/ihashed_message_authentication_code.h"
#include "crypto/impl/ikey.h"
#include "crypto/impl/ipassword_based_crypto.h"

namespace vlt::crypto::sqlite {

// The page transform of the vault file, one object per engine connection.
//
// Page format: pages of 1024 bytes, all ciphertext, page 1 included. The engine keeps the
// last 16 bytes of every page free (reserved bytes); the first 1008 bytes are encrypted
// with AES-256-CBC and PKCS#7 padding, which gives exactly 1024 bytes. The reserved bytes
// are never stored: a decrypted page has zeros there.
//
// Page IV: the side file's 16-byte salt whose first little-endian 32-bit word is XOR-ed
// with ((page number - 1) * page size), computed in 32 bits, i.e. the page's byte offset
// modulo 2^32.
//
// Key roles: pages read (from the vault file or from its journal) are decrypted with the
// read key; pages written to the vault file are encrypted with the write key; pages
// written to the journal are encrypted with the read key. Outside a re-key both keys are
// the same key.
//
// Failures throw SQLite3Exception: 1001 for a bad salt or key kind, 2 when the key is not
// set, 1 when a page does not decrypt, 25 when the cipher output has an unexpected length.
class VaultPageCodec {
public:
    static constexpr int kDefaultPageSize = 1024;

    enum KeyKind : int { kReadKey = 0, kWriteKey = 1, kBothKeys = 2 };

    VaultPageCodec(const Buffer& salt, boost::shared_ptr<ICrypto> crypto,
                   boost::shared_ptr<IPasswordBasedCrypto> passwordBasedCrypto,
                   boost::shared_ptr<IHashedMessageAuthenticationCode> hmac, int pageSize = kDefaultPageSize);
    VaultPageCodec(const VaultPageCodec&) = delete;
    VaultPageCodec& operator=(const VaultPageCodec&) = delete;

    // kind 0 sets the read key, 1 the write key, 2 both; any other kind changes nothing.
    // Setting both also forgets a coming key.
    void SetKey(int kind, boost::shared_ptr<IKey> key);

    // The key that another connection of the same vault file is re-keying the file to.
    // From the moment that re-key commits until the new key is pushed here, this
    // connection finds pages it cannot read with its read key: a page that decrypts under
    // the coming key then makes it this connection's read and write key at once, before
    // this connection can read stale data or write a page under the old key. An empty
    // key forgets it.
    void SetComingKey(boost::shared_ptr<IKey> key);
    // The read key (kind 0) or the write key (kind 1); empty for any other kind.
    boost::shared_ptr<IKey> GetKey(int kind) const;

    // The IV of a page whose byte offset (modulo 2^32) is offsetWord.
    Buffer IvForOffset(std::uint32_t offsetWord) const;
    // The IV of page number pageNo (counted from 1).
    Buffer PageIv(std::uint32_t pageNo) const;

    // Encrypts the first (page size - reserved) bytes of one page image with the key of the
    // given kind and the IV of the given offset word. Returns the codec's page buffer,
    // page size bytes of ciphertext, valid until the next page operation.
    const Buffer& EncryptAt(int kind, const unsigned char* page, std::uint32_t offsetWord);
    // Decrypts one page of ciphertext; returns page size bytes of plaintext whose reserved
    // bytes are zero, in the codec's page buffer.
    const Buffer& DecryptAt(int kind, const unsigned char* page, std::uint32_t offsetWord);

    const Buffer& EncryptPage(int kind, const unsigned char* page, std::uint32_t pageNo);
    const Buffer& DecryptPage(int kind, const unsigned char* page, std::uint32_t pageNo);

    // A 4-byte mask for bookkeeping that the journal keeps beside a page image (its
    // checksum over the page's plaintext): the first bytes of AES under the read key of
    // the image's last ciphertext block, so that the stored value tells nothing about the
    // plaintext. 2 when no read key is set.
    void JournalMask(const unsigned char* lastCipherBlock, unsigned char mask[4]) const;

    // True when the page decrypts under key: valid padding and exactly the page's content
    // length (a wrong key passes the padding check alone about once in 256 tries).
    bool Decrypts(const boost::shared_ptr<IKey>& key, const unsigned char* page, std::uint32_t offsetWord) const;

    int GetPageSize() const { return m_pageSize; }
    int GetReservedBytes() const { return m_reserved; }
    const Buffer& GetSalt() const { return m_salt; }
    const boost::shared_ptr<ICrypto>& GetCrypto() const { return m_crypto; }
    const boost::shared_ptr<IPasswordBasedCrypto>& GetPasswordBasedCrypto() const { return m_passwordBasedCrypto; }
    const boost::shared_ptr<IHashedMessageAuthenticationCode>& GetHmac() const { return m_hmac; }

private:
    boost::shared_ptr<IKey> KeyFor(int kind) const;
    // Decrypts page into the page buffer; true when it gives the page's content length.
    bool DecryptInto(const boost::shared_ptr<IKey>& key, const Buffer& iv, const unsigned char* page);

    boost::shared_ptr<ICrypto> m_crypto;
    boost::shared_ptr<IPasswordBasedCrypto> m_passwordBasedCrypto;
    boost::shared_ptr<IHashedMessageAuthenticationCode> m_hmac;
    int m_pageSize;
    int m_reserved;
    Buffer m_salt;
    // Keys may be pushed from another thread (a change of password on another connection of
    // the same vault) while this connection reads; the mutex guards the two key pointers.
    mutable std::mutex m_keyMutex;
    boost::shared_ptr<IKey> m_readKey;
    boost::shared_ptr<IKey> m_writeKey;
    boost::shared_ptr<IKey> m_comingKey;
    // Reused for every page; the engine calls the transform with the connection's mutex
    // held, one page at a time.
    Buffer m_page;
};

}  // namespace vlt::crypto::sqlite
