#pragma once

#include <boost/shared_ptr.hpp>

#include "dao/vault_page_codec.h"

struct sqlite3;
struct sqlite3_vfs;

namespace vlt::crypto::sqlite {

// The engine's file-system layer for vault files. Stock SQLite has no page-codec hook, so
// the page transform sits in a file-system layer of its own that wraps the default one:
//
// - the main database file: every page is encrypted on its way to disk and decrypted on
//   its way back by the codec attached to the file (whole pages only; a partial read, such
//   as the engine's read of the file header, decrypts the pages it touches and returns the
//   slice). Before a key is set, only the engine's first probe of the header is answered
//   (with zeros, so the engine learns nothing from the file); anything else fails.
// - the rollback journal: page images (page-size records at the journal's record offsets)
//   are encrypted with the connection's read key, and each record's checksum (computed by
//   the engine over the plaintext) is stored masked under that key; the journal's headers
//   and page numbers stay as the engine wrote them, so that crash recovery works unchanged.
// - temporary databases, statement journals and WAL files are refused: the vault's
//   connections keep temporary data in memory, and no plaintext may reach a file.
// - files opened without a database role pass through unchanged.
//
// Memory-mapped I/O and WAL are not offered (version 1 file methods).
//
// The "key", "hexkey", "textkey", "rekey", "hexrekey" and "textrekey" pragmas are answered
// here and do nothing: keys never pass through SQL.
constexpr const char* kVaultVfsName = "vlt-crypt";

// Installs the page-locked allocator (first) and registers the layer, once per process.
// Returns 0 or the engine's code.
int PrepareVaultEngine() noexcept;

// The registered layer; null before PrepareVaultEngine succeeded.
sqlite3_vfs* GetVaultVfs() noexcept;

// Attaches codec to database dbIndex of db: the vault file's pages (when the database is a
// file opened through this layer) and the connection's codec data. Throws SQLite3Exception
// 1001 for a missing connection or codec.
void AttachCodecToConnection(sqlite3* db, int dbIndex, boost::shared_ptr<VaultPageCodec> codec);

// The codec of database dbIndex of db; empty when none is attached.
boost::shared_ptr<VaultPageCodec> FindCodec(sqlite3* db, int dbIndex) noexcept;

// Forgets the codec data of a connection that is about to be closed.
void DetachConnection(sqlite3* db) noexcept;

}  // namespace vlt::crypto::sqlite
