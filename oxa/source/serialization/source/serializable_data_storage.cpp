#include "serializable_data_storage.h"

#include <vector>

#include "json_storage.h"
#include "oxa/serialization/serialization_class_factories.h"
#include "oxa/rtl/exception_handling.h"
#include "storage_tree_copy.h"

namespace oxa {

namespace {

// Runs an operation under the data storage's mutex, turning exceptions into codes.
template <class F>
result_t Locked(std::recursive_mutex* mutex, F&& f) noexcept {
  try {
    std::lock_guard<std::recursive_mutex> lock(*mutex);
    return f();
  } catch (...) {
    return ResultFromCurrentException();
  }
}

// Fetches a name by the name buffer protocol: the size question (whose failure is
// returned as questionFailure when that is set), then the name.
template <class GetName>
result_t FetchName(GetName get, std::vector<char>* name, result_t questionFailure = 0) {
  std::uint32_t size = 0;
  result_t r = get(nullptr, &size);
  if (r < 0) return questionFailure ? questionFailure : r;
  name->assign(size + 1, '\0');
  size = static_cast<std::uint32_t>(name->size());
  r = get(name->data(), &size);
  if (r < 0) return r;
  name->resize(size);
  return sOk;
}

}  // namespace

string8_t DataStorageNodeName(const string16_t& name) {
  string8_t out;
  for (const char16_t unit : name) {
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
      out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
  }
  return out;
}

result_t DataStorageObjectName(const char* nodeName, std::uint32_t length, string16_t* name) {
  string16_t out;
  const auto* p = reinterpret_cast<const unsigned char*>(nodeName);
  const unsigned char* end = p + length;
  const auto continuation = [&](std::uint32_t n) {
    if (static_cast<std::size_t>(end - p) < n + 1) return false;
    for (std::uint32_t i = 1; i <= n; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    return true;
  };
  while (p != end) {
    const unsigned char lead = *p;
    std::uint32_t codePoint;
    std::uint32_t extra;
    if (lead < 0x80) {
      codePoint = lead;
      extra = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      codePoint = lead & 0x1F;
      extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      codePoint = lead & 0x0F;
      extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      codePoint = lead & 0x07;
      extra = 3;
    } else {
      return eInvalidArgument;
    }
    if (!continuation(extra)) return eInvalidArgument;
    for (std::uint32_t i = 1; i <= extra; ++i) codePoint = (codePoint << 6) | (p[i] & 0x3F);
    p += extra + 1;
    if (codePoint >= 0x10000) {
      if (codePoint > 0x10FFFF) return eInvalidArgument;
      codePoint -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
      // Surrogate units written one by one come back as the same units.
      out.push_back(static_cast<char16_t>(codePoint));
    }
  }
  *name = std::move(out);
  return sOk;
}

// --- data storage ----------------------------------------------------------------------

result_t SerializableDataStorage::Bind(IStorage* node) {
  if (!node) return eInvalidArgument;
  storage_ = objptr_t<IStorage>(node);
  IServiceLocator* locator = GetServiceLocator();
  if (!locator) return eInvalidArgument;
  return locator->GetInterface(iid_of<IStorageSerializer>, kClsidStorageSerializer, serializer_.receive());
}

result_t SerializableDataStorage::LoadObject(const string16_t& name, anydescrptr_t* object) {
  return Locked(&mutex_, [&] {
    const string8_t nodeName = DataStorageNodeName(name);
    objptr_t<IStorage> node;
    const result_t r = storage_->OpenNode(nodeName.c_str(), node.receive_typed());
    if (r < 0) return r;
    return serializer_->Deserialize(object, node.get());
  });
}

result_t SerializableDataStorage::SaveObject(const string16_t& name, const anydescrptr_t* object) {
  return Locked(&mutex_, [&] { return DoSaveObject(DataStorageNodeName(name).c_str(), object); });
}

// The new object is written into a new node first; the old one (the first node of that
// name) is removed only after the write succeeded, so a failed write never loses it.
result_t SerializableDataStorage::DoSaveObject(const char* name, const anydescrptr_t* object) {
  bool hadOld = false;
  {
    objptr_t<IStorage> old;
    hadOld = storage_->OpenNode(name, old.receive_typed()) >= 0;
  }
  objptr_t<IStorage> node;
  result_t r = storage_->CreateNode(name, node.receive_typed());
  if (r < 0) return r;
  r = serializer_->Serialize(object, node.get());
  node = nullptr;
  if (r < 0) {
    if (hadOld)
      (void)RestoreOld(name);
    else
      (void)storage_->DeleteNode(name);
    return r;
  }
  if (hadOld) {
    const result_t d = storage_->DeleteNode(name);
    if (d < 0) return d;
  }
  return sOk;
}

result_t SerializableDataStorage::RestoreOld(const char* name) {
  // Copy the old object aside, drop both nodes of the name, and put the copy back.
  Object<services::JsonStorageRoot, SimpleObjectFactory>* raw = nullptr;
  result_t r = Object<services::JsonStorageRoot, SimpleObjectFactory>::Create(GetServiceLocator(), &raw);
  if (r < 0) return r;
  objptr_t<IStorage> backup = objptr_t<IStorage>::adopt(raw);
  {
    objptr_t<IStorage> old;
    r = storage_->OpenNode(name, old.receive_typed());
    if (r < 0) return r;
    r = services::CopyStorageTree(old.get(), backup.get());
    if (r < 0) return r;
  }
  r = storage_->DeleteNode(name);
  if (r < 0) return r;
  r = storage_->DeleteNode(name);
  if (r < 0) return r;
  objptr_t<IStorage> restored;
  r = storage_->CreateNode(name, restored.receive_typed());
  if (r < 0) return r;
  return services::CopyStorageTree(backup.get(), restored.get());
}

result_t SerializableDataStorage::RemoveObject(const string16_t& name) {
  return Locked(&mutex_, [&] { return storage_->DeleteNode(DataStorageNodeName(name).c_str()); });
}

result_t SerializableDataStorage::HasObject(const string16_t& name) {
  return Locked(&mutex_, [&] {
    objptr_t<IStorage> node;
    return storage_->OpenNode(DataStorageNodeName(name).c_str(), node.receive_typed()) >= 0 ? sOk : sFalse;
  });
}

result_t SerializableDataStorage::CreateEnumerator(ISerializableDataStorageEnumerator** enumerator) {
  return Locked(&mutex_, [&] {
    if (!enumerator) return eInvalidArgument;
    *enumerator = nullptr;
    Object<SerializableDataStorageEnum, LocatorObjectFactory>* object = nullptr;
    const result_t r = Object<SerializableDataStorageEnum, LocatorObjectFactory>::Create(
        GetServiceLocator(), &object, serializer_.get(), storage_.get(), &mutex_);
    if (r < 0) return r;
    *enumerator = object;
    return sOk;
  });
}

result_t SerializableDataStorage::RemoveAll() {
  return Locked(&mutex_, [&] {
    std::uint32_t count = 0;
    result_t r = storage_->GetNodesCount(&count);
    if (r < 0) return r;
    std::vector<char> name;
    for (std::uint32_t i = 0; i < count; ++i) {
      r = FetchName([&](char* b, std::uint32_t* s) { return storage_->GetNodeName(0, b, s); }, &name);
      if (r < 0) return r;
      name.push_back('\0');
      r = storage_->DeleteNode(name.data());
      if (r < 0) return r;
    }
    return sOk;
  });
}

// --- enumerator ------------------------------------------------------------------------

result_t SerializableDataStorageEnum::Reset() {
  return Locked(mutex_, [&] {
    index_ = -1;
    return sOk;
  });
}

result_t SerializableDataStorageEnum::MoveNext() {
  return Locked(mutex_, [&] {
    ++index_;
    std::uint32_t count = 0;
    if (storage_->GetNodesCount(&count) < 0) return eFail;
    return static_cast<std::uint32_t>(index_) < count ? sOk : sFalse;
  });
}

result_t SerializableDataStorageEnum::GetCurrentName(string16_t* name) {
  return Locked(mutex_, [&] {
    if (!name) return eInvalidArgument;
    if (index_ < 0) return eInvalidIndex;
    const auto index = static_cast<std::uint32_t>(index_);
    std::vector<char> nodeName;
    const result_t r = FetchName([&](char* b, std::uint32_t* s) { return storage_->GetNodeName(index, b, s); },
                                 &nodeName, eInvalidIndex);
    if (r < 0) return r;
    return DataStorageObjectName(nodeName.data(), static_cast<std::uint32_t>(nodeName.size()), name);
  });
}

result_t SerializableDataStorageEnum::LoadCurrent(string16_t* name, anydescrptr_t* object) {
  return Locked(mutex_, [&] {
    if (!name) return eInvalidArgument;
    if (index_ < 0) return eInvalidIndex;
    objptr_t<IStorage> node;
    if (storage_->OpenNodeByIndex(static_cast<std::uint32_t>(index_), node.receive_typed()) < 0) return eInvalidIndex;
    std::vector<char> nodeName;
    result_t r = FetchName([&](char* b, std::uint32_t* s) { return node->GetName(b, s); }, &nodeName);
    if (r < 0) return r;
    r = DataStorageObjectName(nodeName.data(), static_cast<std::uint32_t>(nodeName.size()), name);
    if (r < 0) return r;
    return serializer_->Deserialize(object, node.get());
  });
}

// --- factory ---------------------------------------------------------------------------

result_t SerializableDataStorageFactory::CreateDataStorage(IStorage* node, ISerializableDataStorage** storage) {
  if (!storage) return eInvalidArgument;
  *storage = nullptr;
  Object<SerializableDataStorage, LocatorObjectFactory>* object = nullptr;
  result_t r = Object<SerializableDataStorage, LocatorObjectFactory>::Create(GetServiceLocator(), &object);
  if (r < 0) return r;
  try {
    r = object->Bind(node);
  } catch (...) {
    r = ResultFromCurrentException();
  }
  if (r < 0) {
    object->Release();
    return r;
  }
  *storage = object;
  return sOk;
}

}  // namespace oxa

namespace oxa::services {

result_t GetSerializableDataStorageClassFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) {
  if (clsid != kClsidSerializableDataStorageFactory) {
    *out = nullptr;
    return eNotImplemented;
  }
  return CreateClassFactory<SerializableDataStorageFactory>(locator, iid_of<IObjectFactory>,
                                                            reinterpret_cast<void**>(out));
}

}  // namespace oxa::services
