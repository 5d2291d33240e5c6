// Weak pairs: a master object created together with one slave object, where the slave may
// reach the master without keeping it alive.
//
// The master's reference count lives in the slave, next to the slave's pointer to the
// master. AddRef of the master raises the count only while it is not 0 (and returns 0
// otherwise), and the slave keeps the master alive for one call by the same step, so a
// master whose last reference is gone is never revived. When the count reaches 0 the
// master drops its link, releases the slave, runs its own destructor and frees itself.
// The slave is an ordinary object with a count of its own; it outlives the master for as
// long as others hold it.
//
//   class Endpoint : public IEndpoint, public WeakPairSlave<Connection>, public ObjectRootEx<...>;
//   using EndpointObject = Object<Endpoint, SimpleObjectFactory>;
//   using ConnectionObject = WeakPairMaster<Connection, EndpointObject, LocatorObjectFactory>;
//   ConnectionObject::Create(locator, endpoint, &connection);   // pair count 1
//
// The master class T may hide some of its listed facets for a time: with a member
// `bool HidesFacet(iid_t) const noexcept`, an id it hides is answered with null and
// 0x80000001. It may also answer some ids with another object: with a member
// `bool QueryOther(iid_t, void**, result_t*) noexcept` that returns true when it has
// answered (its result in the third argument), the list is not asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/result_codes.h"

namespace oxa {

template <class T, class SlaveObject, class Policy>
class WeakPairMaster;

// The slave's part of the pair: the master pointer and the pair's reference count.
template <class Master>
class WeakPairSlave {
 public:
  // The master kept alive until the holder goes; empty when the slave has no master or the
  // master is being destroyed.
  class Locked {
   public:
    Locked() noexcept = default;
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    Locked(Locked&& other) noexcept
        : m_master(std::exchange(other.m_master, nullptr)), m_object(std::exchange(other.m_object, nullptr)) {}
    ~Locked() {
      if (m_object) m_object->Release();
    }

    explicit operator bool() const noexcept { return m_master != nullptr; }
    Master* get() const noexcept { return m_master; }
    Master* operator->() const noexcept { return m_master; }

   private:
    friend WeakPairSlave;
    Locked(Master* master, IObject* object) noexcept : m_master(master), m_object(object) {}

    Master* m_master = nullptr;
    IObject* m_object = nullptr;
  };

  WeakPairSlave(const WeakPairSlave&) = delete;
  WeakPairSlave& operator=(const WeakPairSlave&) = delete;

  // Raises the pair count from a non-zero value and hands out the master.
  Locked LockMaster() noexcept {
    if (!RaisePairCount()) return Locked();
    return Locked(m_master.load(std::memory_order_seq_cst), m_masterObject.load(std::memory_order_seq_cst));
  }

  // The pair's reference count (the master's count).
  std::int32_t PairCount() const noexcept { return m_pairCount.load(std::memory_order_seq_cst); }

 protected:
  WeakPairSlave() noexcept = default;
  ~WeakPairSlave() = default;

 private:
  template <class, class, class>
  friend class WeakPairMaster;

  // Adds 1 to the pair count unless it is 0; the new count, or 0.
  std::uint32_t RaisePairCount() noexcept {
    std::int32_t count = m_pairCount.load(std::memory_order_seq_cst);
    do {
      if (count <= 0) return 0;
    } while (!m_pairCount.compare_exchange_weak(count, count + 1, std::memory_order_seq_cst));
    return static_cast<std::uint32_t>(count + 1);
  }

  // Not counted: the master exists while the pair count is not 0.
  std::atomic<Master*> m_master{nullptr};
  // The master's primary facet, through which a lock is given back.
  std::atomic<IObject*> m_masterObject{nullptr};
  std::atomic<std::int32_t> m_pairCount{0};
};

// The master of a weak pair: T made into an object whose count lives in its slave.
// SlaveObject is the slave's object type (it derives from WeakPairSlave<T>); Policy is the
// creation policy of Object (SimpleObjectFactory or LocatorObjectFactory).
template <class T, class SlaveObject, class Policy>
class WeakPairMaster final : public detail::ObjectModuleAutoLock, public T {
 public:
  using class_type = T;
  using policy_type = Policy;

  template <class... Args>
  explicit WeakPairMaster(Args&&... args) : T(std::forward<Args>(args)...) {}
  WeakPairMaster(const WeakPairMaster&) = delete;
  WeakPairMaster& operator=(const WeakPairMaster&) = delete;

  // Builds the master and links it with slave, which gains one reference held by the
  // master; the pair count starts at 1, the reference that *out receives. A slave that is
  // linked already gives 0x8000006a.
  template <class... Args>
  static result_t Create(IServiceLocator* locator, SlaveObject* slave, WeakPairMaster** out, Args&&... args) noexcept {
    if (!slave || !out) return eInvalidArgument;
    WeakPairSlave<T>& link = *slave;
    if (link.m_master.load(std::memory_order_seq_cst) || link.PairCount() != 0) return eInvalidState;
    WeakPairMaster* object = nullptr;
    const result_t r = Policy::CreateInstance(locator, &object, std::forward<Args>(args)...);
    if (r < 0) return r;
    if (!object) return eUnexpected;  // never: success stores the object
    slave->AddRef();
    object->m_slave = slave;
    object->m_slaveLink = &link;
    link.m_master.store(static_cast<T*>(object), std::memory_order_seq_cst);
    link.m_masterObject.store(object->PrimaryObject(), std::memory_order_seq_cst);
    link.m_pairCount.store(1, std::memory_order_seq_cst);
    *out = object;
    return r;
  }

  std::uint32_t AddRef() noexcept override { return Link().RaisePairCount(); }

  std::uint32_t Release() noexcept override {
    WeakPairSlave<T>& link = Link();
    const std::int32_t previous = link.m_pairCount.fetch_sub(1, std::memory_order_seq_cst);
    if (previous == 1) {
      SlaveObject* slave = std::exchange(m_slave, nullptr);
      link.m_master.store(nullptr, std::memory_order_seq_cst);
      link.m_masterObject.store(nullptr, std::memory_order_seq_cst);
      slave->Release();
      Policy::Destroy(this);
    }
    return static_cast<std::uint32_t>(previous - 1);
  }

  result_t QueryInterface(iid_t iid, void** out) noexcept override {
    if (!out) return eInvalidArgument;
    if constexpr (requires(T& t, void** o, result_t* r) { t.QueryOther(iid, o, r); }) {
      result_t answered = sOk;
      if (static_cast<T*>(this)->QueryOther(iid, out, &answered)) return answered;
    }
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
  friend Policy;

  // The count lives in the slave: it is set when the pair is linked.
  void SetInitialReference() noexcept {}
  IAllocator* OwnAllocator() const noexcept {
    static_assert(detail::has_allocator_provider<T>,
                  "objects of LocatorObjectFactory carry AllocatorProvider in their strategy");
    return this->GetAllocator();
  }
  IObject* PrimaryObject() noexcept {
    return detail::interface_map<detail::interfaces_of<T>>::primary(static_cast<T*>(this));
  }
  WeakPairSlave<T>& Link() const noexcept { return *m_slaveLink; }

  SlaveObject* m_slave = nullptr;  // one reference held
  // The slave's link, kept apart from m_slave so that the count stays reachable while
  // the master is being released.
  WeakPairSlave<T>* m_slaveLink = nullptr;
};

// Makes a linked pair: the slave (its own count 1), the master over it, then
// link(master, slave), which gives the master what it keeps of the slave; a failure of
// link releases the master (and with it the pair) and is returned. *out receives the
// only reference of the master.
template <class MasterObject, class SlaveObject, class Link>
result_t CreateWeakPair(IServiceLocator* locator, MasterObject** out, Link link) noexcept {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  SlaveObject* slave = nullptr;
  result_t r = SlaveObject::Create(locator, &slave);
  if (r < 0) return r;
  MasterObject* master = nullptr;
  r = MasterObject::Create(locator, slave, &master);
  if (r >= 0) r = link(master, slave);
  slave->Release();
  if (r < 0) {
    if (master) master->Release();
    return r;
  }
  *out = master;
  return sOk;
}

}  // namespace oxa
