// Creation of the root service locator: its memory, the object a host holds, and the
// class factory behind class id 0x27c14243.
#pragma once

#include <new>

#include "oxa/iobject_factory.h"
#include "oxa/ishutdown.h"
#include "oxa/rtl/object.h"
#include "root_service_locator.h"

namespace oxa::services {

// Memory of the locator: the heap without a parent, the parent's allocator with one. The
// allocator that gave the memory is kept by the locator and takes the memory back. A
// locator still running when its count reaches 0 is shut down before it is destroyed.
struct RootLocatorMemory {
  template <class ObjectT>
  static result_t CreateInstance(IServiceLocator* parent, ObjectT** out) noexcept {
    objptr_t<IAllocator> allocator;
    if (parent) {
      const result_t r = parent->GetInterface(iid_of<IAllocator>, 0, allocator.receive());
      if (r < 0) return r;
    }
    void* memory = nullptr;
    try {
      memory = allocator ? allocator->Allocate(static_cast<std::uint32_t>(sizeof(ObjectT)))
                         : ::operator new(sizeof(ObjectT));
      if (!memory) throw std::bad_alloc();
      ObjectT* object = ::new (memory) ObjectT(parent);
      object->m_memoryAllocator = std::move(allocator);
      object->SetInitialReference();
      *out = object;
      return sOk;
    } catch (...) {
      if (memory) {
        if (allocator)
          allocator->Free(memory);
        else
          ::operator delete(memory);
      }
      return detail::ConstructionFailure(parent);
    }
  }

  template <class ObjectT>
  static void Destroy(ObjectT* object) noexcept {
    if (object->State() == RootServiceLocator::kRunning) {
      // Shutdown may pass references around; the one taken here makes the Release below
      // the one that destroys the object, once the locator is shut down.
      object->AddRef();
      object->Shutdown();
      object->Release();
      return;
    }
    objptr_t<IAllocator> allocator = std::move(object->m_memoryAllocator);
    object->~ObjectT();
    if (allocator)
      allocator->Free(object);
    else
      ::operator delete(object);
  }
};

using RootServiceLocatorObject = Object<RootServiceLocator, RootLocatorMemory>;

// What a host holds. The locator's own services keep references to the locator, so the
// host's references are counted here: when the last one goes, the locator is shut down,
// its services drop their references and the locator is destroyed with the last of them.
class RootServiceLocatorHandle : public IServiceLocator,
                                 public IShutdown,
                                 public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IServiceLocator, IShutdown>;

  explicit RootServiceLocatorHandle(RootServiceLocatorObject* locator) : m_locator(locator) {}
  ~RootServiceLocatorHandle() {
    if (m_locator->State() == RootServiceLocator::kRunning) m_locator->Shutdown();
  }

  result_t GetInterface(iid_t iid, clsid_t clsid, void** out) override {
    return m_locator->GetInterface(iid, clsid, out);
  }
  result_t Shutdown() override { return m_locator->Shutdown(); }

 private:
  objptr_t<RootServiceLocatorObject> m_locator;
};

// The class factory of the root service locator. CreateInstance with a null locator makes
// a root without a parent; with one, a locator that takes that parent's allocator and
// tracer.
class RootServiceLocatorFactory : public IObjectFactory, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IObjectFactory>;

  result_t CreateInstance(IServiceLocator* parent, iid_t iid, void** out) override;
};

}  // namespace oxa::services
