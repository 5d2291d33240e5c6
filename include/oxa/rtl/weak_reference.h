// Objects that can be watched through weak references.
//
// ObjectWithWeakReferences<T, Policy> is like Object<T, Policy>, but its strong count lives
// in a separate WeakReferenceImpl, and it answers one more id, 0x093b54f2, with its
// IWeakReferenceSupport facet. The WeakReferenceImpl outlives the object for as long as
// weak holders keep it; Lock raises the strong count only from a non-zero value, so a
// dead object is never revived.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "oxa/rtl/iweak_reference.h"
#include "oxa/rtl/object.h"

namespace oxa {

template <class T, class Policy>
class ObjectWithWeakReferences;

class WeakReferenceImpl : public IWeakReference, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IWeakReference>;

  WeakReferenceImpl() noexcept = default;

  result_t Lock(iid_t iid, void** out) noexcept override {
    if (!out) return eInvalidArgument;
    std::int32_t strong = m_strong.load(std::memory_order_seq_cst);
    do {
      if (strong == 0) {
        *out = nullptr;
        return sFalse;
      }
    } while (!m_strong.compare_exchange_weak(strong, strong + 1, std::memory_order_seq_cst));
    // The extra strong reference keeps the target alive until the Release below.
    IWeakReferenceSupport* target = m_target.load(std::memory_order_seq_cst);
    const result_t r = target->QueryInterface(iid, out);
    target->Release();
    return r;
  }

 private:
  template <class, class>
  friend class ObjectWithWeakReferences;

  // Not counted; null once the object has died.
  std::atomic<IWeakReferenceSupport*> m_target{nullptr};
  // The strong count of the target.
  std::atomic<std::int32_t> m_strong{0};
};

template <class T, class Policy>
class ObjectWithWeakReferences final : public detail::ObjectModuleAutoLock, public T, public IWeakReferenceSupport {
  using WeakObject = Object<WeakReferenceImpl, SimpleObjectFactory>;

 public:
  using class_type = T;
  using policy_type = Policy;

  template <class... Args>
  explicit ObjectWithWeakReferences(Args&&... args) : T(std::forward<Args>(args)...) {}
  ObjectWithWeakReferences(const ObjectWithWeakReferences&) = delete;
  ObjectWithWeakReferences& operator=(const ObjectWithWeakReferences&) = delete;

  ~ObjectWithWeakReferences() {
    if (m_weak) m_weak->Release();
  }

  // Builds the weak reference, then the object; the object holds the only reference to
  // its weak reference and a strong count of 1.
  template <class... Args>
  static result_t Create(IServiceLocator* locator, ObjectWithWeakReferences** out, Args&&... args) noexcept {
    WeakObject* weak = nullptr;
    result_t r = WeakObject::Create(locator, &weak);
    if (r < 0) return r;
    if (!weak) return eUnexpected;  // never: success stores the object
    ObjectWithWeakReferences* object = nullptr;
    r = Policy::CreateInstance(locator, &object, std::forward<Args>(args)...);
    if (r < 0 || !object) {
      weak->Release();
      return r;
    }
    weak->AddRef();
    object->m_weak = weak;
    weak->m_strong.store(1, std::memory_order_seq_cst);
    weak->m_target.store(static_cast<IWeakReferenceSupport*>(object), std::memory_order_seq_cst);
    weak->Release();
    *out = object;
    return r;
  }

  std::uint32_t AddRef() noexcept override {
    return static_cast<std::uint32_t>(m_weak->m_strong.fetch_add(1, std::memory_order_seq_cst) + 1);
  }

  std::uint32_t Release() noexcept override {
    const std::int32_t previous = m_weak->m_strong.fetch_sub(1, std::memory_order_seq_cst);
    if (previous == 1) {
      m_weak->m_target.store(nullptr, std::memory_order_seq_cst);
      Policy::Destroy(this);
    }
    return static_cast<std::uint32_t>(previous - 1);
  }

  result_t QueryInterface(iid_t iid, void** out) noexcept override {
    void* facet = detail::find_facet(static_cast<T*>(this), iid);
    if (!facet && iid == iid_of<IWeakReferenceSupport>) facet = static_cast<IWeakReferenceSupport*>(this);
    *out = facet;
    if (!facet) return eNoInterface;
    AddRef();
    return sOk;
  }

  result_t GetWeakReference(IWeakReference** out) noexcept override {
    if (!out) return eInvalidArgument;
    m_weak->AddRef();
    *out = m_weak;
    return sOk;
  }

 private:
  friend SimpleObjectFactory;
  friend LocatorObjectFactory;
  friend SelfDestroyObjectFactory;

  // The policy sets the count to 1 once constructed; here the strong count is set by
  // Create after the weak reference is attached.
  void SetInitialReference() noexcept {}
  IAllocator* OwnAllocator() const noexcept { return this->GetAllocator(); }

  WeakObject* m_weak = nullptr;
};

}  // namespace oxa
