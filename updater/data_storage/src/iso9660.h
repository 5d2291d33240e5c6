// The ISO 9660 image model: a tree of entries (Direc) read from an image object (Cdimg)
// and edited in memory: lookups, listings, adding and removing entries, the volume
// identifier and the boot image. Paths are UTF-8, components separated by '/', without a
// leading '/' (the add operations strip one); the empty path names the root. Entry
// pointers stay valid until the entry is removed or the image object goes away.
//
// An image is outside input: loading checks every descriptor, directory extent and file
// extent against the image size, reads each directory extent once (a directory that points
// back at one already read fails the load), bounds the nesting depth and the directory
// bytes read in all, so a crafted image can neither loop nor exhaust memory or stack.
//
// One thread at a time uses a cIso9660 and its image object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "cdimg.h"
#include "direc.h"
#include "iso9660_exceptions.h"
#include "oxa/iio.h"

namespace iso9660 {

class cIso9660 {
 public:
  // Option flags: bit 0 makes Save write the boot image's own sector number into the boot
  // image, bit 1 makes Save append 150 zero sectors.
  static constexpr std::uint8_t kOptionBootInfoTable = 0x01;
  static constexpr std::uint8_t kOptionPadding = 0x02;
  // An order argument that takes the next value of m_nextOrder.
  static constexpr std::uint32_t kNextOrder = 0xFFFFFFFFu;
  // Deepest directory nesting that Load accepts (the root is depth 0).
  static constexpr int kMaxDepth = 255;

  struct FindHandle;

  explicit cIso9660(std::uint8_t options = 0) : options_(options) {}
  cIso9660(const cIso9660&) = default;
  cIso9660& operator=(const cIso9660&) = default;
  virtual ~cIso9660();

  // Attaches the image object and reads its descriptors and tree. A null image raises
  // BadArgumentException; a failure leaves this object without an image.
  void Load(std::shared_ptr<Cdimg> image);
  // Writes the tree into the image in place (ISO and, with the Joliet flag, Joliet name
  // spaces, path tables, descriptors and the El Torito catalogue): file data already in the
  // image moves to its new sectors, new data is copied in from memory, source objects or
  // disk files. Failures are exceptions; a failure after the file data has started leaves
  // the image in a mixed state.
  void Save();
  // Progress hook of Save; the default does nothing.
  virtual void OnProgress(int percent) {}

  const std::shared_ptr<Cdimg>& image() const noexcept { return image_; }
  std::uint8_t options() const noexcept { return options_; }

  bool Exists(const char* path) const;
  bool IsDirectory(const char* path) const;
  // Size in bytes and byte offset (extent * 2048) of the entry's data; NotFoundException
  // when the path names nothing.
  void GetFileLocation(const char* path, std::uint32_t* size, std::uint32_t* offset) const;

  // Starts a listing of the directory's subdirectories (directories set) or files; the
  // first name is copied into name (cut to length - 1 bytes and terminated) and a file's
  // size into *size. Null when there is nothing to list. Close the handle with FindClose
  // before the directory is removed.
  FindHandle* FindFirst(const char* path, bool directories, char* name, std::size_t length,
                        std::uint32_t* size) const;
  bool FindNext(FindHandle* handle, char* name, std::size_t length, std::uint32_t* size) const;
  void FindClose(FindHandle* handle) const;

  // Each add operation makes the missing directories on the way and returns the new entry,
  // or null (with the tree unchanged below the parent) when the name exists already.
  // A file whose data is read from a disk file when the image is written; IOException when
  // the disk file's status cannot be read.
  Direc* AddFileFromPath(const char* path, const char* disk_path);
  // A file whose content is copied now.
  Direc* AddFileFromMemory(const char* path, const void* data, std::uint32_t length, std::uint32_t order);
  // A file whose data is read from source when the image is written; null when the source
  // cannot tell its size.
  Direc* AddFileFromSource(const char* path, oxa::IIO* source, std::uint32_t order);
  Direc* AddDirectory(const char* path);

  // Deletes the entry and its subtree; NotFoundException when missing. The root (the empty
  // path) cannot be removed: NotFoundException as well.
  void Remove(const char* path);
  void SetVolumeId(const char* text);
  // Makes a disk file the boot image; null when its status cannot be read.
  Direc* SetBootImage(const char* disk_path);

  // Copies the file entry at path to the disk file destination (UTF-8), created write-only
  // with permission bits 0200, truncated when overwrite is set and refused when it exists
  // otherwise. NotFoundException for a missing entry, IOException for a failure of the
  // copy; a failed copy leaves the file as far as it was written.
  void ExtractFile(const char* destination, const char* path, bool overwrite) const;
  // Extracts the directory's entries below the disk folder destination: files as by
  // ExtractFile, directories into subfolders made as needed. NotFoundException when path
  // names no directory; a name that cannot stand as one folder entry ("", ".", "..", or
  // holding '/') raises InvalidFileFormatException, and nothing of the directory holding
  // it is written.
  void ExtractDirectory(const char* destination, const char* path, bool overwrite) const;

  // Number of file entries; *sectors (may be null) receives their total size in sectors.
  std::uint32_t CountFiles(std::uint32_t* sectors) const;
  // Reads every file's data once and discards it; IOException on a short read.
  void ReadAllFiles() const;

  // The order number of the next entry added without one; Load restarts it at the
  // highest extent read.
  std::uint32_t m_nextOrder = 0;

 private:
  struct Resolved {
    Direc* entry = nullptr;
    Direc* parent = nullptr;
  };

  Resolved Resolve(const char* path, bool make_directories) const;
  Direc* Insert(const char* path, std::unique_ptr<Direc> entry, std::uint32_t order);
  Direc& Root() const;

  std::uint8_t options_ = 0;
  std::shared_ptr<Cdimg> image_;
};

}  // namespace iso9660
