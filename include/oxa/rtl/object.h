// Objects of the framework: a class T made into a reference-counted object.
//
// A class T derives publicly from its interfaces, in declaration order, and then from
// ObjectRootEx<Strategy> (service_strategy.h); it lists its interfaces as
// `using interfaces = oxa::interface_list<...>` (interface_list.h). Its constructor takes
// the creating IServiceLocator* first (passed on to ObjectRootEx) unless its strategy is
// NoServiceStrategy (see construct_with_locator below). Object<T, Policy> adds the IObject operations for all facets and the reference
// count; the creation policy decides where the memory comes from and how the object goes:
//
//   SimpleObjectFactory       operator new / operator delete
//   LocatorObjectFactory      Allocate / Free of the creating locator's IAllocator (T must
//                             carry AllocatorProvider in its strategy)
//   SelfDestroyObjectFactory  operator new; at the last Release T::SelfDestroy(deleter)
//                             runs, and the class calls deleter() when its memory may go
//
// Creation:
//   Object<T, P>::Create(locator, &object)            build only (count 1)
//   oxa::CreateObject<Object<T, P>>(locator, &object) build and run the second step
//   oxa::CreateObjectInstance<Object<T, P>>(locator, iid, &out)
//                                                     build, second step, query, release
//   GenericObjectFactory<T>                           IObjectFactory over the above
//   oxa::CreateClassFactory<T>(locator, iid, &out)    a module's class-factory maker
//
// A class may have a second construction step: a member `result_t FinishConstruction()`,
// found at compile time and run after construction by the creation helpers above. A
// negative result destroys the object and is returned; the failure is traced.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "oxa/iallocator.h"
#include "oxa/iobject_factory.h"
#include "oxa/iservice_locator.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object_client.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa {

namespace detail {

// The trace prefix of a constructor that throws.
inline constexpr const char* kObjectConstructionText = "Exception during object construction: ";

// Traces "Failed to construct object; result = <code in hex>" at level 300 through the
// locator's tracer, when there is a locator with a tracer that accepts the level.
void TraceConstructionFailure(IServiceLocator* locator, result_t code) noexcept;

// Maps the exception being handled for a creation entry point.
inline result_t ConstructionFailure(IServiceLocator* locator) noexcept {
  return locator ? ManageException(locator, kObjectConstructionText) : ResultFromCurrentException();
}

// Whether the constructor of T takes the creating locator as its first argument: classes
// with a service strategy do, classes over ObjectRootEx<NoServiceStrategy> do not, unless
// they say otherwise with `static constexpr bool kConstructWithLocator`. (Constructors of
// abstract classes cannot be probed, so the class states it.)
template <class T>
constexpr bool construct_with_locator() noexcept {
  if constexpr (requires { T::kConstructWithLocator; })
    return T::kConstructWithLocator;
  else
    return !std::is_base_of_v<ObjectRootEx<NoServiceStrategy>, T>;
}

// Builds ObjectT in memory, passing the locator first when its class takes it.
template <class ObjectT, class... Args>
ObjectT* construct_object(void* memory, IServiceLocator* locator, Args&&... args) {
  if constexpr (construct_with_locator<typename ObjectT::class_type>())
    return ::new (memory) ObjectT(locator, std::forward<Args>(args)...);
  else
    return ::new (memory) ObjectT(std::forward<Args>(args)...);
}

template <class ObjectT>
concept has_finish_construction = requires(ObjectT& object) {
  { object.FinishConstruction() } -> std::convertible_to<result_t>;
};

// Runs the second construction step when the class has one; on failure traces it,
// destroys the object and returns the code.
template <class ObjectT>
result_t FinishObjectConstruction(IServiceLocator* locator, ObjectT* object) noexcept {
  if constexpr (has_finish_construction<ObjectT>) {
    result_t r;
    try {
      r = object->FinishConstruction();
    } catch (...) {
      r = ResultFromCurrentException();
    }
    if (r < 0) {
      TraceConstructionFailure(locator, r);
      object->Release();
      return r;
    }
  }
  return sOk;
}

// The IObject operations shared by the Object family over an interface list.
template <class T>
void* find_facet(T* object, iid_t iid) noexcept {
  return interface_map<interfaces_of<T>>::find(object, iid);
}

}  // namespace detail

// Lets a self-destroying object free its memory when it decides to.
struct ObjectDeleter {
  void (*destroy)(void* object) = nullptr;
  void* object = nullptr;
  void operator()() const noexcept {
    if (destroy) destroy(object);
  }
};

// Heap objects.
struct SimpleObjectFactory {
  // Builds the object with a count of 1. A throwing allocation or constructor is traced
  // through the locator's tracer and mapped to its code; nothing stays counted.
  template <class ObjectT, class... Args>
  static result_t CreateInstance(IServiceLocator* locator, ObjectT** out, Args&&... args) noexcept {
    void* memory = nullptr;
    try {
      memory = ::operator new(sizeof(ObjectT));
      ObjectT* object = detail::construct_object<ObjectT>(memory, locator, std::forward<Args>(args)...);
      object->SetInitialReference();
      *out = object;
      return sOk;
    } catch (...) {
      ::operator delete(memory);
      return detail::ConstructionFailure(locator);
    }
  }

  // The class-factory maker form: builds the object and queries it for iid; the caller
  // receives the only reference.
  template <class ObjectT>
  static result_t CreateInstance(IServiceLocator* locator, iid_t iid, void** out) noexcept {
    ObjectT* object = nullptr;
    const result_t r = CreateInstance<ObjectT>(locator, &object);
    if (r < 0) return r;
    if (!object) return eUnexpected;  // never: success stores the object
    const result_t q = object->QueryInterface(iid, out);
    object->Release();
    return q;
  }

  template <class ObjectT>
  static void Destroy(ObjectT* object) noexcept {
    delete object;
  }
};

// Objects in the memory of the creating locator's allocator.
struct LocatorObjectFactory {
  template <class ObjectT, class... Args>
  static result_t CreateInstance(IServiceLocator* locator, ObjectT** out, Args&&... args) noexcept {
    if (!locator) return eInvalidArgument;
    objptr_t<IAllocator> allocator;
    const result_t r = locator->GetInterface(iid_of<IAllocator>, 0, allocator.receive());
    if (r < 0) return r;
    void* memory = nullptr;
    try {
      memory = allocator->Allocate(static_cast<std::uint32_t>(sizeof(ObjectT)));
      if (!memory) throw std::bad_alloc();
      ObjectT* object = detail::construct_object<ObjectT>(memory, locator, std::forward<Args>(args)...);
      object->SetInitialReference();
      *out = object;
      return r;
    } catch (...) {
      if (memory) allocator->Free(memory);
      return detail::ConstructionFailure(locator);
    }
  }

  template <class ObjectT>
  static void Destroy(ObjectT* object) noexcept {
    // The object's own allocator outlives the destructor that releases it.
    objptr_t<IAllocator> allocator(object->OwnAllocator());
    object->~ObjectT();
    allocator->Free(object);
  }
};

// Heap objects that decide themselves when their memory goes.
struct SelfDestroyObjectFactory {
  template <class ObjectT, class... Args>
  static result_t CreateInstance(IServiceLocator* locator, ObjectT** out, Args&&... args) noexcept {
    return SimpleObjectFactory::CreateInstance<ObjectT>(locator, out, std::forward<Args>(args)...);
  }

  template <class ObjectT>
  static void Destroy(ObjectT* object) noexcept {
    object->SelfDestroy(ObjectDeleter{[](void* p) { delete static_cast<ObjectT*>(p); }, object});
  }
};

template <class T, class Policy>
class Object final : public detail::ObjectModuleAutoLock, public T {
 public:
  using class_type = T;
  using policy_type = Policy;

  template <class... Args>
  explicit Object(Args&&... args) : T(std::forward<Args>(args)...) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Builds an object of this type with a count of 1 (see the policy).
  template <class... Args>
  static result_t Create(IServiceLocator* locator, Object** out, Args&&... args) noexcept {
    return Policy::CreateInstance(locator, out, std::forward<Args>(args)...);
  }

  std::uint32_t AddRef() noexcept override {
    return static_cast<std::uint32_t>(m_refCount.fetch_add(1, std::memory_order_seq_cst) + 1);
  }

  std::uint32_t Release() noexcept override {
    const std::int32_t previous = m_refCount.fetch_sub(1, std::memory_order_seq_cst);
    if (previous == 1) Policy::Destroy(this);
    return static_cast<std::uint32_t>(previous - 1);
  }

  // A class may hide some of its listed facets: with a member
  // `bool HidesFacet(iid_t) const noexcept`, an id it hides is answered with null and
  // 0x80000001. A null out is refused with 0x80000046.
  result_t QueryInterface(iid_t iid, void** out) noexcept override {
    if (!out) return eInvalidArgument;
    void* facet = detail::find_facet(static_cast<T*>(this), iid);
    if constexpr (requires(const T& t) { t.HidesFacet(iid); }) {
      if (facet && static_cast<const T*>(this)->HidesFacet(iid)) facet = nullptr;
    }
    *out = facet;
    if (!facet) return eNoInterface;
    AddRef();
    return sOk;
  }

 private:
  friend SimpleObjectFactory;
  friend LocatorObjectFactory;
  friend SelfDestroyObjectFactory;
  friend Policy;

  void SetInitialReference() noexcept { m_refCount.store(1, std::memory_order_seq_cst); }
  IAllocator* OwnAllocator() const noexcept {
    static_assert(detail::has_allocator_provider<T>,
                  "objects of LocatorObjectFactory carry AllocatorProvider in their strategy");
    return this->GetAllocator();
  }

  std::atomic<std::int32_t> m_refCount{0};
};

// A T living inside an owner (a member or a static): not counted, never destroyed by
// Release. AddRef and Release return 0; QueryInterface is that of Object.
template <class T>
class AutoObject : public T {
 public:
  template <class... Args>
  explicit AutoObject(Args&&... args) : T(std::forward<Args>(args)...) {}

  std::uint32_t AddRef() noexcept override { return 0; }
  std::uint32_t Release() noexcept override { return 0; }
  // A class may hide some of its listed facets: with a member
  // `bool HidesFacet(iid_t) const noexcept`, an id it hides is answered with null and
  // 0x80000001. A null out is refused with 0x80000046.
  result_t QueryInterface(iid_t iid, void** out) noexcept override {
    if (!out) return eInvalidArgument;
    void* facet = detail::find_facet(static_cast<T*>(this), iid);
    if constexpr (requires(const T& t) { t.HidesFacet(iid); }) {
      if (facet && static_cast<const T*>(this)->HidesFacet(iid)) facet = nullptr;
    }
    *out = facet;
    return facet ? sOk : eNoInterface;
  }
};

// Builds an object and runs its second construction step. On success *out holds the
// only reference.
template <class ObjectT, class... Args>
result_t CreateObject(IServiceLocator* locator, ObjectT** out, Args&&... args) noexcept {
  ObjectT* object = nullptr;
  const result_t r = ObjectT::Create(locator, &object, std::forward<Args>(args)...);
  if (r < 0) return r;
  if (!object) return eUnexpected;  // never: success stores the object
  const result_t f = detail::FinishObjectConstruction(locator, object);
  if (f < 0) return f;
  *out = object;
  return r;
}

template <class ObjectT, class... Args>
result_t CreateObject(IServiceLocator* locator, objptr_t<ObjectT>& out, Args&&... args) noexcept {
  ObjectT* object = nullptr;
  const result_t r = CreateObject(locator, &object, std::forward<Args>(args)...);
  if (r >= 0) out = objptr_t<ObjectT>::adopt(object);
  return r;
}

// Builds an object, runs its second construction step, queries it for iid into out and
// drops the creation reference. On an unknown iid the object is gone, out is null and
// 0x80000001 is returned; on a creation failure out is untouched.
template <class ObjectT>
result_t CreateObjectInstance(IServiceLocator* locator, iid_t iid, void** out) noexcept {
  ObjectT* object = nullptr;
  const result_t r = ObjectT::Create(locator, &object);
  if (r < 0) return r;
  if (!object) return eUnexpected;  // never: success stores the object
  const result_t f = detail::FinishObjectConstruction(locator, object);
  if (f < 0) return f;
  const result_t q = object->QueryInterface(iid, out);
  object->Release();
  return q;
}

namespace detail {
template <class T>
struct default_object {
  using type = Object<T, SimpleObjectFactory>;
};
template <class T>
  requires requires { typename T::creation_policy; }
struct default_object<T> {
  using type = Object<T, typename T::creation_policy>;
};
}  // namespace detail

// The object type that GenericObjectFactory<T> builds: Object<T, T::creation_policy> when
// the class names a policy, else Object<T, SimpleObjectFactory>.
template <class T>
using default_object_t = typename detail::default_object<T>::type;

// The class factory of T; holds no state. Built as Object<GenericObjectFactory<T>,
// SimpleObjectFactory>, it answers 0 and 0x80077a33.
template <class T, class ObjectT = default_object_t<T>>
class GenericObjectFactory : public IObjectFactory, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IObjectFactory>;

  // The locator must not be null.
  result_t CreateInstance(IServiceLocator* locator, iid_t iid, void** out) override {
    return CreateObjectInstance<ObjectT>(locator, iid, out);
  }
};

// A module's class-factory maker: a new factory of T queried for iid (the class-id
// tables ask for 0x80077a33).
template <class T, class ObjectT = default_object_t<T>>
result_t CreateClassFactory(IServiceLocator* locator, iid_t iid, void** out) noexcept {
  return SimpleObjectFactory::CreateInstance<Object<GenericObjectFactory<T, ObjectT>, SimpleObjectFactory>>(
      locator, iid, out);
}

}  // namespace oxa
