#include "iso9660.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "host_file.h"
#include "iso9660_names.h"

namespace iso9660 {

struct cIso9660::FindHandle {
  bool directories = false;
  std::size_t next = 0;
  const Direc* directory = nullptr;
};

namespace {

using Children = std::vector<std::unique_ptr<Direc>>;

// The first child that does not sort before name in the name order.
Children::iterator LowerBound(Children& children, std::string_view name) {
  return std::lower_bound(children.begin(), children.end(), name,
                          [](const std::unique_ptr<Direc>& child, std::string_view wanted) {
                            return NameOrder(child->name, wanted) < 0;
                          });
}

void StampNow(Direc& entry) {
  const std::int64_t now = std::time(nullptr);
  entry.access_time = entry.change_time = entry.modification_time = now;
}

void CopyName(const std::string& from, char* name, std::size_t length) {
  if (length == 0) return;
  const std::size_t n = std::min(from.size(), length - 1);
  std::memcpy(name, from.data(), n);
  name[n] = '\0';
}

template <class Visit>
void ForEachEntry(const Direc& root, Visit visit) {
  std::vector<const Direc*> pending{&root};
  while (!pending.empty()) {
    const Direc* entry = pending.back();
    pending.pop_back();
    visit(*entry);
    for (auto it = entry->children.rbegin(); it != entry->children.rend(); ++it) pending.push_back(it->get());
  }
}

}  // namespace

cIso9660::~cIso9660() = default;

Direc& cIso9660::Root() const { return image_->root; }

cIso9660::Resolved cIso9660::Resolve(const char* path, bool make_directories) const {
  Resolved result;
  Direc* current = &Root();
  std::string_view rest(path);
  if (rest.empty()) {
    result.entry = current;
    return result;
  }
  while (true) {
    const auto slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    auto it = LowerBound(current->children, component);
    Direc* next = nullptr;
    if (it != current->children.end() && (*it)->name == component) {
      next = it->get();
    } else if (make_directories) {
      auto directory = std::make_unique<Direc>();
      directory->name = std::string(component);
      directory->mode = kModeDirectory;
      StampNow(*directory);
      next = current->children.insert(it, std::move(directory))->get();
    } else {
      return Resolved{};
    }
    result.parent = current;
    current = next;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  result.entry = current;
  return result;
}

bool cIso9660::Exists(const char* path) const { return path != nullptr && Resolve(path, false).entry != nullptr; }

bool cIso9660::IsDirectory(const char* path) const {
  if (path == nullptr) return false;
  const Direc* entry = Resolve(path, false).entry;
  return entry != nullptr && entry->IsDirectory();
}

void cIso9660::GetFileLocation(const char* path, std::uint32_t* size, std::uint32_t* offset) const {
  const Direc* entry = path != nullptr ? Resolve(path, false).entry : nullptr;
  if (entry == nullptr) throw NotFoundException();
  *size = entry->size;
  *offset = entry->extent * kSectorSize;
}

cIso9660::FindHandle* cIso9660::FindFirst(const char* path, bool directories, char* name, std::size_t length,
                                          std::uint32_t* size) const {
  if (path == nullptr || name == nullptr) return nullptr;
  const Direc* directory = Resolve(path, false).entry;
  if (directory == nullptr || directory->children.empty()) return nullptr;
  auto handle = std::make_unique<FindHandle>();
  handle->directories = directories;
  handle->directory = directory;
  if (!FindNext(handle.get(), name, length, size)) return nullptr;
  return handle.release();
}

bool cIso9660::FindNext(FindHandle* handle, char* name, std::size_t length, std::uint32_t* size) const {
  if (handle == nullptr || name == nullptr) return false;
  const Children& children = handle->directory->children;
  while (handle->next < children.size()) {
    const Direc& child = *children[handle->next++];
    if (child.IsDirectory() != handle->directories) continue;
    CopyName(child.name, name, length);
    if (!handle->directories && size != nullptr) *size = child.size;
    return true;
  }
  return false;
}

void cIso9660::FindClose(FindHandle* handle) const { delete handle; }

Direc* cIso9660::Insert(const char* path, std::unique_ptr<Direc> entry, std::uint32_t order) {
  std::string_view rest(path);
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  Direc* parent = &Root();
  const auto slash = rest.rfind('/');
  std::string_view leaf = rest;
  if (slash != std::string_view::npos) {
    parent = Resolve(std::string(rest.substr(0, slash)).c_str(), true).entry;
    leaf = rest.substr(slash + 1);
  }
  auto it = LowerBound(parent->children, leaf);
  if (it != parent->children.end() && (*it)->name == leaf) return nullptr;
  entry->name = std::string(leaf);
  entry->order = order == kNextOrder ? m_nextOrder++ : order;
  return parent->children.insert(it, std::move(entry))->get();
}

Direc* cIso9660::AddFileFromPath(const char* path, const char* disk_path) {
  struct stat status{};
  if (::stat(disk_path, &status) != 0) throw IOException();
  auto entry = std::make_unique<Direc>();
  entry->mode = status.st_mode;
  entry->size = static_cast<std::uint32_t>(status.st_size);
  entry->access_time = status.st_atime;
  entry->change_time = status.st_ctime;
  entry->modification_time = status.st_mtime;
  entry->source_path = disk_path;
  return Insert(path, std::move(entry), kNextOrder);
}

Direc* cIso9660::AddFileFromMemory(const char* path, const void* data, std::uint32_t length, std::uint32_t order) {
  auto entry = std::make_unique<Direc>();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  entry->data.assign(bytes, bytes + length);
  entry->size = length;
  StampNow(*entry);
  return Insert(path, std::move(entry), order);
}

Direc* cIso9660::AddFileFromSource(const char* path, oxa::IIO* source, std::uint32_t order) {
  std::uint64_t size = 0;
  if (source == nullptr || source->GetSize(&size) < 0) return nullptr;
  auto entry = std::make_unique<Direc>();
  entry->size = static_cast<std::uint32_t>(size);
  entry->source = oxa::objptr_t<oxa::IIO>(source);
  StampNow(*entry);
  return Insert(path, std::move(entry), order);
}

Direc* cIso9660::AddDirectory(const char* path) {
  auto entry = std::make_unique<Direc>();
  entry->mode = 0x41C0;
  StampNow(*entry);
  return Insert(path, std::move(entry), kNextOrder);
}

void cIso9660::Remove(const char* path) {
  const Resolved found = path != nullptr ? Resolve(path, false) : Resolved{};
  // The root has no parent to be removed from.
  if (found.entry == nullptr || found.parent == nullptr) throw NotFoundException();
  Children& siblings = found.parent->children;
  siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                              [&](const std::unique_ptr<Direc>& child) { return child.get() == found.entry; }));
}

void cIso9660::SetVolumeId(const char* text) {
  const std::string_view id(text);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(id.data());
  image_->primary.volume_id = DecodeIsoText(bytes, std::min<std::size_t>(id.size(), 32));
  // One byte per UCS-2 unit, so bytes above 127 stand for U+0080 to U+00FF.
  std::vector<std::uint8_t> units;
  for (std::size_t i = 0; i < id.size() && i < 16; ++i) units.insert(units.end(), {0, bytes[i]});
  image_->joliet.volume_id = DecodeJolietText(units.data(), units.size());
}

Direc* cIso9660::SetBootImage(const char* disk_path) {
  struct stat status{};
  if (::stat(disk_path, &status) != 0) return nullptr;
  auto boot = std::make_shared<Direc>();
  boot->size = static_cast<std::uint32_t>(status.st_size);
  boot->source_path = disk_path;
  image_->boot = boot;
  image_->flags |= Cdimg::kFlagBoot;
  return boot.get();
}

namespace {

void ExtractEntry(Cdimg& image, const Direc& entry, const std::string& destination, bool overwrite) {
  const int flags = O_WRONLY | O_CREAT | (overwrite ? O_TRUNC : O_EXCL);
  std::FILE* file = OpenHostFile(destination, flags, 0200, "w");
  try {
    image.SeekSector(entry.extent);
    std::uint8_t sector[kSectorSize];
    for (std::uint32_t i = SectorsOf(entry.size); i > 0; --i) {
      image.Read(sector, kSectorSize);
      if (std::fwrite(sector, 1, kSectorSize, file) != kSectorSize) throw IOException(std::ferror(file));
    }
    if (std::fflush(file) != 0) throw IOException(std::ferror(file));
    if (::ftruncate(::fileno(file), entry.size) != 0) throw IOException(errno);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  std::fclose(file);
}

// A name read from an image becomes one entry of a disk folder only when it cannot climb
// out of it or name the folder itself.
bool IsPlainFolderEntry(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void ExtractTree(Cdimg& image, const Direc& directory, const std::string& destination, bool overwrite) {
  for (const auto& child : directory.children) {
    if (!IsPlainFolderEntry(child->name)) throw InvalidFileFormatException();
  }
  for (const auto& child : directory.children) {
    const std::string target = destination + "/" + child->name;
    if (child->IsDirectory()) {
      if (::mkdir(target.c_str(), 0777) != 0 && errno != EEXIST) throw IOException(errno);
      ExtractTree(image, *child, target, overwrite);
    } else {
      ExtractEntry(image, *child, target, overwrite);
    }
  }
}

}  // namespace

void cIso9660::ExtractFile(const char* destination, const char* path, bool overwrite) const {
  const Direc* entry = path != nullptr ? Resolve(path, false).entry : nullptr;
  if (entry == nullptr) throw NotFoundException();
  ExtractEntry(*image_, *entry, destination, overwrite);
}

void cIso9660::ExtractDirectory(const char* destination, const char* path, bool overwrite) const {
  const Direc* entry = path != nullptr ? Resolve(path, false).entry : nullptr;
  if (entry == nullptr || !entry->IsDirectory()) throw NotFoundException();
  ExtractTree(*image_, *entry, destination, overwrite);
}

std::uint32_t cIso9660::CountFiles(std::uint32_t* sectors) const {
  std::uint32_t files = 0;
  std::uint32_t total = 0;
  ForEachEntry(Root(), [&](const Direc& entry) {
    if (entry.IsDirectory()) return;
    ++files;
    total += SectorsOf(entry.size);
  });
  if (sectors != nullptr) *sectors = total;
  return files;
}

void cIso9660::ReadAllFiles() const {
  std::vector<const Direc*> files;
  ForEachEntry(Root(), [&](const Direc& entry) {
    if (!entry.IsDirectory()) files.push_back(&entry);
  });
  for (const Direc* file : files) {
    std::vector<std::uint8_t> buffer(file->size);
    image_->ReadSectors(file->extent, buffer.data(), file->size);
  }
}

}  // namespace iso9660
